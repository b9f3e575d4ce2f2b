// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  acceptedPage,
  dayRange,
  INITIAL_QUERY,
  lastPageOf,
  listParams,
  withPaging,
  withSearch,
  type CustomerQuery,
} from './customerPage';
import { createRequestGate } from './requestGate';

const query = (over: Partial<CustomerQuery> = {}): CustomerQuery => ({ ...INITIAL_QUERY, ...over });
const items = (count: number) => Array.from({ length: count }, (_, index) => ({ id: `d-${index}` }));

describe('the page-shape check', () => {
  const good = { items: items(10), total: 45, limit: 10, offset: 60 };
  it.each([
    ['the page asked for', good, true],
    ['no data', undefined, false],
    ['items that are no list', { ...good, items: {} }, false],
    ['a limit as text', { ...good, limit: '10' }, false],
    ['a fractional total', { ...good, total: 12.5 }, false],
    ['a negative total', { ...good, total: -1 }, false],
    ['a total as text', { ...good, total: '45' }, false],
    ['another offset', { ...good, offset: 50 }, false],
    ['more items than the page size', { ...good, items: items(11) }, false],
  ])('%s', (_, data, accepted) => {
    expect(acceptedPage(data, query({ page: 7 })) !== undefined).toBe(accepted);
  });

  it.each([
    [0, 10, 1],
    [45, 10, 5],
    [50, 10, 5],
    [51, 50, 2],
  ])('total %i by %i has last page %i', (total, size, last) => expect(lastPageOf(total, size)).toBe(last));
});

describe('query changes', () => {
  it('takes a new trimmed search text on page 1, and keeps the query for one that trims to q', () => {
    expect(withSearch(query({ page: 3 }), '  张三 ')).toMatchObject({ q: '张三', page: 1 });
    const searched = query({ q: '张三', page: 3 });
    expect(withSearch(searched, ' 张三')).toBe(searched);
  });

  it.each([
    ['another page keeps the size', 4, 20, { page: 4, pageSize: 20 }],
    ['another size starts on page 1', 3, 50, { page: 1, pageSize: 50 }],
  ])('%s', (_, page, size, after) => {
    expect(withPaging(query({ page: 3, pageSize: 20 }), page, size)).toMatchObject(after);
  });

  it('sends only what is set, times as ISO UTC', () => {
    expect(listParams(query({ page: 3, pageSize: 20 }))).toEqual({ limit: 20, offset: 40 });
    const range = dayRange(new Date(2026, 2, 5, 15), new Date(2026, 2, 6, 9));
    expect(range).toEqual([new Date(2026, 2, 5).getTime(), new Date(2026, 2, 7).getTime() - 1]);
    expect(listParams(query({ q: '张', dateRange: range }))).toEqual({
      limit: 10,
      offset: 0,
      q: '张',
      startAt: new Date(2026, 2, 5).toISOString(),
      endAt: new Date(new Date(2026, 2, 7).getTime() - 1).toISOString(),
    });
    expect(dayRange(null, new Date())).toBeNull();
  });
});

describe('the request gate', () => {
  it.each([
    ['the newest request counts', ['begin', 'begin'], [false, true]],
    ['a cancel ends the current one', ['begin', 'cancel'], [false]],
    ['a request after a cancel counts', ['begin', 'cancel', 'begin'], [false, true]],
  ])('%s', (_, steps, current) => {
    const gate = createRequestGate();
    const tickets = steps.flatMap((step) => (step === 'begin' ? [gate.begin()] : (gate.cancel(), [])));
    expect(tickets.map((ticket) => ticket.current())).toEqual(current);
    expect(tickets.map((ticket) => ticket.signal.aborted)).toEqual(current.map((now) => !now));
  });
});
