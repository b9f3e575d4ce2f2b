import { unsentWork, type UnsentWork } from '../../../core/session/unsentWork';
import { isLocalEchoId } from '../model/messageIdentity';
import { mergeMessageIntoList } from '../model/messageMerge';
import type { ChatMessage } from '../model/messageTypes';
import { isRecord } from '../model/recordFields';
import { matchesClientMessageId } from './confirmation';
import type { EchoAttachment } from './localEcho';

type SendKeeper = Pick<UnsentWork, 'sends' | 'keepSends'>;

/** Echo states of a send the server may not hold yet. */
const UNSENT = new Set(['queued', 'sending', 'failed', 'unknown']);

const isUnsentEcho = (message: ChatMessage) =>
  isLocalEchoId(message.id) && Boolean(message.clientMessageId) && UNSENT.has(message.sendStatus ?? '');

/** The local echoes of a list whose send has not reached the server for sure. */
export function unsentEchoes(list: readonly ChatMessage[]): ChatMessage[] {
  return list.filter(isUnsentEcho);
}

/** A send that failed or stayed unconfirmed, which the agent may remove instead of retrying. */
export function isDiscardableSend(message: ChatMessage): boolean {
  return isUnsentEcho(message) && (message.sendStatus === 'failed' || message.sendStatus === 'unknown');
}

/** The echo as plain JSON: the file itself and its page-only address stay behind. */
function storedForm(message: ChatMessage): ChatMessage {
  const stored = { ...message };
  const attachment = message.attachment as EchoAttachment | undefined;
  if (attachment) {
    const { sourceFile: _file, ...rest } = attachment;
    stored.attachment = rest.url?.startsWith('blob:') ? { ...rest, url: undefined } : rest;
  }
  return stored;
}

function restoredForm(value: unknown): ChatMessage | undefined {
  if (!isRecord(value) || typeof value.id !== 'string' || !isLocalEchoId(value.id)) return undefined;
  if (typeof value.clientMessageId !== 'string' || typeof value.content !== 'string') return undefined;
  const message = value as unknown as ChatMessage;
  // A send that was still on its way when the page went may have reached the server.
  const open = message.sendStatus === 'queued' || message.sendStatus === 'sending';
  return open ? { ...message, sendStatus: 'unknown', sendError: '' } : message;
}

/** Keeps the unsent echoes of every conversation on the device and puts them back in place. */
export interface UnsentSends {
  /** The list with the kept echoes of the conversation that it does not hold (by client id). */
  restoreInto(conversationId: string, list: readonly ChatMessage[]): readonly ChatMessage[];
  /** The conversation's list changed: the device keeps its unsent echoes. */
  keep(conversationId: string, list: readonly ChatMessage[]): void;
}

export function createUnsentSends(keeper: SendKeeper = unsentWork): UnsentSends {
  const written = new Map<string, string>();
  // The files of the page's own echoes, so a retry after a visit elsewhere can upload them again.
  const files = new Map<string, Map<string, EchoAttachment>>();
  return {
    restoreInto(id, list) {
      const kept = keeper.sends()[id];
      if (!Array.isArray(kept)) return list;
      return kept.reduce<readonly ChatMessage[]>((held, value) => {
        const echo = restoredForm(value);
        if (
          !echo ||
          held.some((message) => matchesClientMessageId(message.clientMessageId, echo.clientMessageId ?? ''))
        )
          return held;
        const file = files.get(id)?.get(echo.clientMessageId ?? '');
        return mergeMessageIntoList(held, file ? { ...echo, attachment: file } : echo);
      }, list);
    },
    keep(id, list) {
      const echoes = unsentEchoes(list);
      const held = new Map<string, EchoAttachment>();
      for (const echo of echoes) {
        const attachment = echo.attachment as EchoAttachment | undefined;
        if (attachment?.sourceFile) held.set(echo.clientMessageId ?? '', attachment);
      }
      if (held.size) files.set(id, held);
      else files.delete(id);
      const stored = echoes.map(storedForm);
      const text = JSON.stringify(stored);
      if (written.get(id) === text) return;
      written.set(id, text);
      keeper.keepSends(id, stored.length ? stored : undefined);
    },
  };
}

/** The page's one keeper of unsent sends: its files stay while the agent visits other pages. */
export const pageUnsentSends: UnsentSends = createUnsentSends();
