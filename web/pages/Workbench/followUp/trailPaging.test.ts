// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { applyTrailAnswer } from './trailPaging';

describe('applyTrailAnswer', () => {
  const profileEvents = [{ id: 'p1' }, { id: 'shared' }];

  it.each<[string, unknown, boolean, Partial<ReturnType<typeof applyTrailAnswer>>]>([
    [
      'a first page joins the profile events',
      { items: [{ id: 'shared' }, { id: 'n1' }], hasMore: true, nextCursor: ' c2 ' },
      true,
      { events: [{ id: 'shared' }, { id: 'n1' }, { id: 'p1' }], nextCursor: 'c2', hasMore: true },
    ],
    [
      'a next page follows the shown events',
      { rows: [{ id: 'n2' }, { id: 'p1' }], hasMore: false },
      false,
      { events: [{ id: 'p1' }, { id: 'shared' }, { id: 'n2' }], hasMore: false },
    ],
    [
      'more pages without a cursor end the paging',
      { items: [], hasMore: true },
      true,
      { hasMore: false, nextCursor: '' },
    ],
  ])('%s', (_name, answer, first, expected) => {
    expect(applyTrailAnswer(answer, first, profileEvents, profileEvents)).toMatchObject(expected);
  });
});
