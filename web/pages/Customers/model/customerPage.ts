import type { DodavaviPage } from '../../../core/api/client/customers';
import type { QueryParams } from '../../../core/api/client/conversations';
import { asRecord } from '../../../core/records/readers';
import { toMillis } from '../../../core/text/time';
import { toDodavaviRow, type DodavaviRow } from './dodavaviRow';
import { addServiceHistoryEntry, toServiceHistoryEntry } from './serviceHistory';

export const PAGE_SIZES = [10, 20, 50, 100] as const;
export const LIST_FAILURE = '客户列表加载失败，请稍后重试';

/** Everything one load asks for; each change of it starts a load. */
export interface CustomerQuery {
  page: number;
  pageSize: number;
  q: string;
  /** Local start of the first chosen day and local end of the last, in milliseconds. */
  dateRange: readonly [number, number] | null;
  revision: number;
}

export const INITIAL_QUERY: CustomerQuery = { page: 1, pageSize: 10, q: '', dateRange: null, revision: 0 };

export const offsetOf = (query: Pick<CustomerQuery, 'page' | 'pageSize'>) => (query.page - 1) * query.pageSize;

export function listParams(query: CustomerQuery): QueryParams {
  return {
    limit: query.pageSize,
    offset: offsetOf(query),
    ...(query.q ? { q: query.q } : {}),
    ...(query.dateRange
      ? { startAt: new Date(query.dateRange[0]).toISOString(), endAt: new Date(query.dateRange[1]).toISOString() }
      : {}),
  };
}

/** The search text once typing stops: a new trimmed text goes to page 1; the same one changes nothing. */
export function withSearch(query: CustomerQuery, raw: string): CustomerQuery {
  const q = raw.trim();
  return q === query.q ? query : { ...query, q, page: 1 };
}

/** Another page keeps the size; another size starts on page 1. */
export function withPaging(query: CustomerQuery, page: number, pageSize: number): CustomerQuery {
  if (pageSize !== query.pageSize) return { ...query, page: 1, pageSize };
  return page === query.page ? query : { ...query, page };
}

/** A day range: the local start of the first day to the local end of the last; null clears it. */
export function dayRange(first: Date | null, last: Date | null): readonly [number, number] | null {
  if (!first || !last) return null;
  const start = new Date(first.getFullYear(), first.getMonth(), first.getDate()).getTime();
  const end = new Date(last.getFullYear(), last.getMonth(), last.getDate() + 1).getTime() - 1;
  return [start, end];
}

/** The server page when it is exactly the page that was asked for, else undefined. */
export function acceptedPage(data: unknown, query: CustomerQuery): DodavaviPage | undefined {
  if (data === undefined || data === null) return undefined;
  const page = asRecord(data);
  const { items, total, limit, offset } = page;
  if (!Array.isArray(items)) return undefined;
  if (typeof total !== 'number' || !Number.isSafeInteger(total) || total < 0) return undefined;
  if (items.length > query.pageSize) return undefined;
  if (limit !== query.pageSize || offset !== offsetOf(query)) return undefined;
  return page as unknown as DodavaviPage;
}

/** The last page there is for a total, never below 1. */
export const lastPageOf = (total: number, pageSize: number) => Math.max(1, Math.ceil(total / pageSize));

/** One row per item, with its latest conversation as first history entry and the server's last contact. */
export function rowsOfPage(page: DodavaviPage, now: number = Date.now()): DodavaviRow[] {
  return page.items.map((item) => {
    const record = asRecord(item);
    const row = toDodavaviRow(record, record.visitor);
    const latest = asRecord(record.latestConversation);
    if (latest.id !== undefined && latest.id !== null && latest.id !== '') {
      addServiceHistoryEntry(row, toServiceHistoryEntry(latest, new Map(), now));
    }
    const lastContactAt = typeof record.lastContactAt === 'string' ? record.lastContactAt : undefined;
    row.lastContactAt = lastContactAt;
    row.lastContactTime = toMillis(lastContactAt);
    return row;
  });
}
