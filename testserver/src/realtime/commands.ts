import { randomBytes } from 'node:crypto';
import type { Agent } from '../data/seed';
import type { ServerState } from '../state';

/** What a command handler sees of one command frame. */
export interface CommandContext {
  state: ServerState;
  agent: Agent;
  connectionId: string;
  conversationId: string;
  payload: Record<string, unknown>;
}

export type CommandHandler = (context: CommandContext) => unknown;

/** A command the server refuses: answered with an "error" frame. */
export class CommandFailure extends Error {
  constructor(
    message: string,
    readonly code: string,
    readonly status = 400,
    readonly messageNotSubmitted = false,
    readonly data?: unknown,
  ) {
    super(message);
  }
}

const STATUSES = new Set(['online', 'busy', 'away', 'offline']);
const now = () => new Date().toISOString();

function requireConversation({ conversationId }: CommandContext): string {
  if (!conversationId) throw new CommandFailure('缺少 conversationId', 'INVALID_ARGUMENT', 400, true);
  return conversationId;
}

function actionAnswer(context: CommandContext, extra: Record<string, unknown> = {}) {
  const conversationId = requireConversation(context);
  return { conversationId, clientRequestId: context.payload.clientRequestId ?? null, handledAt: now(), ...extra };
}

/**
 * Stand-in answers for the commands the client may send over the socket, until the demo data
 * set answers them. Each checks what a real server would check of its arguments.
 */
export const standInCommands: Record<string, CommandHandler> = {
  'workbench.snapshot': () => ({
    stats: { waiting: 0, serving: 0, closedToday: 0 },
    badges: { conversations: 0, offlineMessages: 0, tickets: 0 },
    presence: [],
  }),
  'workbench.badges': () => ({ conversations: 0, offlineMessages: 0, tickets: 0 }),
  'conversations.list': ({ payload }) => ({
    items: [],
    ...(payload.withTotal ? { total: 0 } : {}),
  }),
  'conversation.reply_state': (context) => ({ conversationId: requireConversation(context), canReply: true }),
  'visitors.online': () => ({ items: [], nextCursor: null }),
  'visitor.presence': ({ payload }) => {
    if (typeof payload.visitorId !== 'string' || !payload.visitorId) {
      throw new CommandFailure('缺少 visitorId', 'INVALID_ARGUMENT', 400, true);
    }
    return { visitorId: payload.visitorId, online: false };
  },
  'message.send': (context) => {
    const conversationId = requireConversation(context);
    if (typeof context.payload.content !== 'string') {
      throw new CommandFailure('缺少消息内容', 'INVALID_ARGUMENT', 400, true);
    }
    return {
      ...context.payload,
      id: `msg-${randomBytes(6).toString('hex')}`,
      conversationId,
      senderType: 'agent',
      senderId: context.agent.id,
      createdAt: now(),
    };
  },
  'agent.status.set': ({ agent, payload }) => {
    if (typeof payload.status !== 'string' || !STATUSES.has(payload.status)) {
      throw new CommandFailure('状态无效', 'INVALID_ARGUMENT', 400, true);
    }
    return { id: agent.id, status: payload.status };
  },
  'conversation.read': (context) => actionAnswer(context),
  'conversation.unread': (context) => actionAnswer(context),
  'conversation.claim': (context) => actionAnswer(context, { assignedAgentId: context.agent.id }),
  'conversation.close': (context) => actionAnswer(context, { status: 'closed' }),
  'conversation.transfer': (context) => {
    if (typeof context.payload.toAgentId !== 'string' || !context.payload.toAgentId) {
      throw new CommandFailure('缺少 toAgentId', 'INVALID_ARGUMENT', 400, true);
    }
    return actionAnswer(context, { toAgentId: context.payload.toAgentId });
  },
  'conversation.rating': (context) => actionAnswer(context),
  'message.recall': (context) => actionAnswer(context, { messageId: context.payload.messageId ?? null }),
  'message.retry': (context) => actionAnswer(context, { messageId: context.payload.messageId ?? null }),
};

/** Advertised by default: every command above, and cancelling reads. */
export function defaultCapabilities(handlers: Record<string, CommandHandler>): string[] {
  return [...Object.keys(handlers).map((name) => `${name}.v1`), 'command.cancel.v1'];
}
