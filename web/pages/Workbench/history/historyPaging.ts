import type { HistoryFilter, HistoryRange } from '../../../core/widgets/chatHistory/historyTypes';
import { historyRangeParams, historyTypeParam } from '../model/messageHistory';
import type { ChatMessage } from '../model/messageTypes';
import { normalizeMessage } from '../model/normalizeMessage';
import { isRecord } from '../../../core/records/readers';

export const HISTORY_PAGE_SIZE = 10;

export interface HistoryQuery {
  conversationId: string;
  page: number;
  filter: HistoryFilter;
  range: HistoryRange;
  keyword: string;
}

/** What stays stable while the query key does: the snapshot time and the cursor of each page. */
export interface HistoryCursors {
  key: string;
  snapshotAt: string;
  cursors: Map<number, string>;
}

export const historyKey = (query: HistoryQuery) =>
  [query.conversationId, query.filter, query.range, query.keyword].join('\u0000');

/** A new key or a fresh load starts a new snapshot; page 1 never has a cursor. */
export function cursorsFor(query: HistoryQuery, kept: HistoryCursors | undefined, fresh: boolean): HistoryCursors {
  const key = historyKey(query);
  if (!kept || kept.key !== key || fresh) return { key, snapshotAt: '', cursors: new Map() };
  return kept;
}

export function historyParams(query: HistoryQuery, cursors: HistoryCursors, now: number = Date.now()) {
  const cursor = cursors.cursors.get(query.page);
  const type = historyTypeParam(query.filter);
  return {
    page: query.page,
    pageSize: HISTORY_PAGE_SIZE,
    limit: HISTORY_PAGE_SIZE,
    ...(cursor ? { cursor } : {}),
    ...(cursors.snapshotAt ? { snapshotAt: cursors.snapshotAt } : {}),
    ...(query.keyword ? { keyword: query.keyword } : {}),
    ...(type ? { messageType: type } : {}),
    ...historyRangeParams(query.range, now),
  };
}

export interface HistoryPage {
  messages: ChatMessage[];
  total: number;
  hasMore: boolean;
}

/** An answer read: its messages, total and more-pages flag; the cursors learn the next page. */
export function readHistoryAnswer(answer: unknown, page: number, cursors: HistoryCursors): HistoryPage {
  const record = isRecord(answer) ? answer : {};
  const list = Array.isArray(record.items) ? record.items : Array.isArray(record.rows) ? record.rows : [];
  const messages = list.map(normalizeMessage);
  const total =
    typeof record.total === 'number' && Number.isFinite(record.total)
      ? Math.max(0, record.total)
      : (page - 1) * HISTORY_PAGE_SIZE + messages.length;
  const hasMore = typeof record.hasMore === 'boolean' ? record.hasMore : page * HISTORY_PAGE_SIZE < total;
  const snapshotAt = typeof record.snapshotAt === 'string' ? record.snapshotAt.trim() : '';
  if (snapshotAt) cursors.snapshotAt = snapshotAt;
  const next = record.nextCursor;
  if (hasMore && next !== undefined && next !== null && String(next) !== '')
    cursors.cursors.set(page + 1, String(next));
  else cursors.cursors.delete(page + 1);
  return { messages, total, hasMore };
}
