import { isLocalEchoId } from './messageIdentity';
import type { ChatMessage, SendBatchSummary } from './messageTypes';
import { normalizeMessageBatch } from './normalizeMessage';
import { firstPresent, isRecord } from '../../../core/records/readers';

const PENDING_STATUSES = new Set(['queued', 'sending', 'pending']);

function expectedTotalOf(result: unknown, count: number): number {
  const value = isRecord(result) ? firstPresent(result, ['batchExpectedTotal', 'expectedTotal']) : undefined;
  return typeof value === 'number' && Number.isFinite(value) ? Math.max(0, value) : count;
}

function completedOf(result: unknown, count: number, expectedTotal: number): boolean {
  const value = isRecord(result) ? firstPresent(result, ['batchCompleted', 'completed']) : undefined;
  return typeof value === 'boolean' ? value : count > 0 && count >= expectedTotal;
}

/** What a send's result says: accepted by the server, complete, final and successful or not. */
export function summarizeSendBatch(
  result: unknown,
  baseClientMessageId: string,
  messages: readonly ChatMessage[] = [],
): SendBatchSummary {
  const batch = messages.length > 0 ? [...messages] : normalizeMessageBatch(result);
  const expectedTotal = expectedTotalOf(result, batch.length);
  const completed = completedOf(result, batch.length, expectedTotal);
  const failedMessages = batch.filter((message) => message.sendStatus === 'failed');
  const pendingMessages = batch.filter((message) => PENDING_STATUSES.has(message.sendStatus ?? ''));
  const serverIds = batch.map((message) => message.id).filter((id): id is string => Boolean(id) && !isLocalEchoId(id));
  const accepted = batch.length > 0 && serverIds.length === batch.length;
  const final = pendingMessages.length === 0;
  return {
    baseClientMessageId,
    messages: batch,
    requiredDeliveredMessageIds: serverIds,
    expectedTotal,
    completed,
    accepted,
    final,
    successful: accepted && completed && final && failedMessages.length === 0,
    failedMessages,
    pendingMessages,
  };
}
