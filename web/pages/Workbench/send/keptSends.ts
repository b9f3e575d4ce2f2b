import { unsentFiles, type UnsentFiles } from '../../../core/session/unsentFiles';
import { unsentWork, type UnsentWork } from '../../../core/session/unsentWork';
import { isLocalEchoId } from '../model/messageIdentity';
import { mergeMessageIntoList } from '../model/messageMerge';
import type { ChatMessage } from '../model/messageTypes';
import { isRecord } from '../../../core/records/readers';
import { matchesClientMessageId } from './confirmation';
import type { EchoAttachment } from './localEcho';

type SendKeeper = Pick<UnsentWork, 'sends' | 'keepSends'>;
type SendFiles = Pick<UnsentFiles, 'keep' | 'read' | 'keepOnly'>;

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
  /** The conversation's list changed: the device keeps its unsent echoes, and the files they have still to upload. */
  keep(conversationId: string, list: readonly ChatMessage[]): void;
  /** The file an unsent echo has still to upload, from the page or the device. */
  keptFile(conversationId: string, clientMessageId: string): Promise<File | undefined>;
}

/** The client id of an echo whose file has not reached the upload yet. */
const awaitingUpload = (message: ChatMessage): string | undefined => {
  const attachment = message.attachment;
  return message.type !== 'text' && attachment && !attachment.id ? message.clientMessageId : undefined;
};

export function createUnsentSends(keeper: SendKeeper = unsentWork, deviceFiles: SendFiles = unsentFiles): UnsentSends {
  const written = new Map<string, string>();
  // The client ids whose files the device holds or was asked to hold, by conversation.
  const onDevice = new Map<string, Set<string>>();
  // The files of the page's own echoes, so a retry after a visit elsewhere can upload them again.
  const files = new Map<string, Map<string, EchoAttachment>>();

  /** The device holds the files of the echoes still to upload them, and forgets the others'. */
  function keepFiles(id: string, echoes: readonly ChatMessage[]): void {
    const before = onDevice.get(id) ?? new Set<string>();
    const now = new Set(echoes.flatMap((echo) => awaitingUpload(echo) ?? []));
    // The keeper settles quietly: a file it cannot hold stays in the page only.
    for (const echo of echoes) {
      const clientId = awaitingUpload(echo);
      const file = (echo.attachment as EchoAttachment | undefined)?.sourceFile;
      if (clientId && file && !before.has(clientId)) void deviceFiles.keep('sends', id, clientId, file);
    }
    if ([...before].some((clientId) => !now.has(clientId))) void deviceFiles.keepOnly('sends', id, [...now]);
    if (now.size) onDevice.set(id, now);
    else onDevice.delete(id);
  }

  return {
    restoreInto(id, list) {
      const kept = keeper.sends()[id];
      if (!Array.isArray(kept)) return list;
      const restored = kept.flatMap((value) => {
        const echo = restoredForm(value);
        return echo ? [echo] : [];
      });
      const waiting = restored.flatMap((echo) => awaitingUpload(echo) ?? []);
      if (waiting.length) onDevice.set(id, new Set([...(onDevice.get(id) ?? []), ...waiting]));
      return restored.reduce<readonly ChatMessage[]>((held, echo) => {
        if (held.some((message) => matchesClientMessageId(message.clientMessageId, echo.clientMessageId ?? '')))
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
      keepFiles(id, echoes);
      const stored = echoes.map(storedForm);
      const text = JSON.stringify(stored);
      if (written.get(id) === text) return;
      written.set(id, text);
      keeper.keepSends(id, stored.length ? stored : undefined);
    },
    async keptFile(id, clientMessageId) {
      const held = files.get(id)?.get(clientMessageId)?.sourceFile;
      return held ?? (await deviceFiles.read('sends')).get(id)?.get(clientMessageId);
    },
  };
}

/** The page's one keeper of unsent sends: its files stay while the agent visits other pages. */
export const pageUnsentSends: UnsentSends = createUnsentSends();
