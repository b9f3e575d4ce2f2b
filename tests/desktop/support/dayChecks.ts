/**
 * The "nothing lost" checks of a working day: the open conversation as the program holds it
 * against what the server stored, and each agent send against the server.
 */
import type { ServerMessage } from './dayServer';

export interface ProgramMessage {
  id?: string;
  clientMessageId?: string;
  content: string;
  from: string;
  sendStatus?: string;
  localRow?: boolean;
}

export interface ProgramConversation {
  conversationId: string;
  hasMore: boolean;
  messages: ProgramMessage[];
}

/**
 * The message list's own props, read from React's fiber of the list: every message the
 * workbench holds for the open conversation, also those its virtual list does not render.
 */
export const READ_OPEN_CONVERSATION = `(() => {
  const body = document.querySelector('.chatBody');
  if (!body) return null;
  const key = Object.keys(body).find((name) => name.startsWith('__reactFiber$'));
  let fiber = key ? body[key] : undefined;
  while (fiber && !(fiber.memoizedProps && Array.isArray(fiber.memoizedProps.messages) && fiber.memoizedProps.conversation)) {
    fiber = fiber.return;
  }
  if (!fiber) return null;
  const props = fiber.memoizedProps;
  return {
    conversationId: props.conversation.id,
    hasMore: Boolean(props.hasMoreMessages),
    messages: props.messages.map((message) => ({
      id: message.id,
      clientMessageId: message.clientMessageId,
      content: message.content,
      from: message.from,
      sendStatus: message.sendStatus,
      localRow: message.localRow === true,
    })),
  };
})()`;

export interface ViewFault {
  conversationId: string;
  missing: string[];
  duplicated: string[];
  unknownToServer: string[];
  unsettled: string[];
}

const SETTLED = new Set([undefined, '', 'sent']);

/**
 * Compares the program's list with the server's before (`stored`) and after (`later`) it was
 * read: from the oldest message the program holds on, every stored message is there exactly
 * once; what the program holds beyond that the server has stored by the second look; no send of
 * the program is still pending or failed. Undefined when it all holds.
 */
export function compareConversation(
  program: ProgramConversation,
  stored: readonly ServerMessage[],
  later: readonly ServerMessage[],
): ViewFault | undefined {
  const held = program.messages.filter((message) => !message.localRow);
  const counts = new Map<string, number>();
  for (const message of held) if (message.id) counts.set(message.id, (counts.get(message.id) ?? 0) + 1);
  const storedIds = stored.map((message) => message.id);
  const firstHeld = program.hasMore ? storedIds.findIndex((id) => counts.has(id)) : 0;
  const window = firstHeld < 0 ? [] : storedIds.slice(firstHeld);
  const known = new Set(later.map((message) => message.id));
  const fault: ViewFault = {
    conversationId: program.conversationId,
    missing: window.filter((id) => !counts.has(id)),
    duplicated: [...counts].filter(([, count]) => count > 1).map(([id]) => id),
    unknownToServer: held.filter((message) => message.id && !known.has(message.id)).map((message) => message.id!),
    unsettled: held
      .filter((message) => message.from === 'agent' && !SETTLED.has(message.sendStatus))
      .map((message) => `${message.clientMessageId ?? message.id}:${message.sendStatus}`),
  };
  const faulty = fault.missing.length + fault.duplicated.length + fault.unknownToServer.length + fault.unsettled.length;
  return faulty > 0 ? fault : undefined;
}

export interface AgentSend {
  agentId: string;
  conversationId: string;
  text: string;
  /** The server was told to drop the socket after storing it: the program never heard the answer. */
  unknownResult: boolean;
  /** Seconds into the day. */
  atS: number;
  sentAtMs: number;
}

/**
 * A send the server refused because its conversation had closed (the visitor left, a colleague
 * closed it) just before: the program shows it failed, and nothing is stored.
 */
export const refusedAsClosed = (send: AgentSend, closedAt: string | undefined): boolean =>
  Boolean(closedAt) && Date.parse(closedAt!) <= send.sentAtMs + 2000;

/** Sends the server did not store exactly once in their conversation, with where it did store them. */
export function sendsNotStoredOnce(
  sends: readonly AgentSend[],
  storedByConversation: ReadonlyMap<string, readonly ServerMessage[]>,
): Array<AgentSend & { stored: number; storedIn: string[] }> {
  const storedIn = (text: string) =>
    [...storedByConversation].flatMap(([conversationId, messages]) =>
      messages
        .filter((message) => message.senderType === 'agent' && (message.content ?? '').trim() === text)
        .map(() => conversationId),
    );
  return sends
    .map((send) => {
      const places = storedIn(send.text);
      return { ...send, stored: places.filter((id) => id === send.conversationId).length, storedIn: places };
    })
    .filter((send) => send.stored !== 1);
}
