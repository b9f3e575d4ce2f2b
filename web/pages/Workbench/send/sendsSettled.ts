import type { SentEntry } from '../actions/sendAndClose';
import { isLocalEchoId } from '../model/messageIdentity';
import type { ChatMessage, SendBatchSummary } from '../model/messageTypes';
import { summarizeSendBatch } from '../model/sendBatch';
import { matchesClientMessageId } from './confirmation';

export interface SettleDeps {
  /** The conversation's held messages now. */
  messages(conversationId: string): readonly ChatMessage[];
  /** The confirmation of a send with an unknown result, removed once taken. */
  takeConfirmation(conversationId: string, clientMessageId: string): Promise<unknown> | undefined;
  /** Merges what a confirmation found into the conversation's messages. */
  mergeMessages(conversationId: string, messages: readonly ChatMessage[]): void;
  isScopeCurrent(): boolean;
}

const ofSend = (messages: readonly ChatMessage[], base: string) =>
  messages.filter((message) => matchesClientMessageId(message.clientMessageId, base));

const unknownEcho = (messages: readonly ChatMessage[], base: string) =>
  ofSend(messages, base).some((message) => isLocalEchoId(message.id) && message.sendStatus === 'unknown');

/**
 * Every send of a draft awaited; a send whose result stayed open waits for its confirmation
 * read, and a single server copy found there stands for the send.
 */
export async function sendsSettled(
  deps: SettleDeps,
  conversationId: string,
  sends: readonly Promise<SendBatchSummary>[],
): Promise<SentEntry[]> {
  const summaries = await Promise.all(sends);
  return Promise.all(
    summaries.map(async (summary): Promise<SentEntry> => {
      const base = summary.baseClientMessageId;
      if (summary.accepted || !unknownEcho(deps.messages(conversationId), base)) return { summary, unknown: false };
      const found = await deps.takeConfirmation(conversationId, base);
      let settled = summary;
      if (deps.isScopeCurrent()) {
        if (Array.isArray(found) && found.length) deps.mergeMessages(conversationId, found as ChatMessage[]);
        const server = ofSend(deps.messages(conversationId), base).filter((message) => !isLocalEchoId(message.id));
        if (server.length === 1) {
          settled = summarizeSendBatch({ batchExpectedTotal: 1, batchCompleted: true }, base, server);
        }
      }
      const unknown = !settled.accepted && unknownEcho(deps.messages(conversationId), base);
      return { summary: settled, unknown };
    }),
  );
}
