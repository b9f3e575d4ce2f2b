// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { cursorsFor, historyParams, readHistoryAnswer, type HistoryQuery } from './historyPaging';

const query = (fields: Partial<HistoryQuery> = {}): HistoryQuery => ({
  conversationId: 'c-1',
  page: 1,
  filter: 'all',
  range: 'all',
  keyword: '',
  ...fields,
});

describe('chat history paging', () => {
  it('sends page 2 with the cursor and snapshot of page 1; a new keyword starts over', () => {
    const first = cursorsFor(query(), undefined, true);
    readHistoryAnswer({ items: [], total: 30, snapshotAt: ' s-1 ', nextCursor: 'n-2' }, 1, first);
    const second = cursorsFor(query({ page: 2 }), first, false);
    expect(historyParams(query({ page: 2 }), second)).toMatchObject({ page: 2, cursor: 'n-2', snapshotAt: 's-1' });
    const searched = cursorsFor(query({ keyword: '发票' }), second, false);
    const params = historyParams(query({ keyword: '发票' }), searched);
    expect(params).toMatchObject({ page: 1, keyword: '发票' });
    expect(params).not.toHaveProperty('cursor');
    expect(params).not.toHaveProperty('snapshotAt');
  });

  it.each<[Record<string, unknown>, { total: number; hasMore: boolean }]>([
    [{}, { total: 30, hasMore: false }],
    [{ hasMore: true }, { total: 30, hasMore: true }],
    [{ total: 55 }, { total: 55, hasMore: true }],
  ])('reads page 3 of ten items with %j', (fields, expected) => {
    const items = Array.from({ length: 10 }, (_, index) => ({ id: `m-${index}`, content: 'x' }));
    const page = readHistoryAnswer({ items, ...fields }, 3, cursorsFor(query(), undefined, true));
    expect({ total: page.total, hasMore: page.hasMore }).toEqual(expected);
  });

  it('sends the type and range filters', () => {
    const params = historyParams(query({ filter: 'image', range: 'week' }), cursorsFor(query(), undefined, true), 0);
    expect(params).toMatchObject({ messageType: 'image', startAt: new Date(-7 * 86400000).toISOString() });
  });
});
