import type { DodavaviRow } from '../model/dodavaviRow';
import { toDodavaviRow } from '../model/dodavaviRow';
import type { ServiceHistoryEntry } from '../model/serviceHistory';
import { toServiceHistoryEntry } from '../model/serviceHistory';

/** A customer row as the list builds it, with fields laid over. */
export const rowOf = (record: Record<string, unknown> = {}, over: Partial<DodavaviRow> = {}): DodavaviRow => ({
  ...toDodavaviRow({ id: 'd-1', name: '张伟', ...record }),
  ...over,
});

/** A service-history entry of a conversation record, with fields laid over. */
export const entryOf = (
  record: Record<string, unknown> = {},
  over: Partial<ServiceHistoryEntry> = {},
): ServiceHistoryEntry => ({
  ...toServiceHistoryEntry({ id: 'c-1', startedAt: '2026-03-05T02:00:00Z', ...record }, new Map()),
  ...over,
});

/** A server message of conversation c-1, sent `minutesAgo` before `now`. */
export const messageAt = (index: number, now: number, minutesAgo: number, extra: Record<string, unknown> = {}) => ({
  id: `m-${index}`,
  conversationId: 'c-1',
  senderType: 'visitor',
  messageType: 'text',
  content: `消息 ${index}`,
  sentAt: new Date(now - minutesAgo * 60000).toISOString(),
  ...extra,
});
