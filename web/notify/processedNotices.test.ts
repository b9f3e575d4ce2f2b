import { beforeEach, describe, expect, it, vi } from 'vitest';

const KEY = 'ondaro:processed-notice-events:v1';
const NOW = 1_800_000_000_000;
const WEEK = 604_800_000;
let markNoticeProcessed: (key: string, now: number) => boolean;
let batchNoticeWrites: <T>(run: () => T) => T;

async function reload() {
  vi.resetModules();
  ({ markNoticeProcessed, batchNoticeWrites } = await import('./processedNotices'));
}

const stored = () => JSON.parse(localStorage.getItem(KEY) ?? 'null') as Array<[string, number]>;

beforeEach(async () => {
  localStorage.clear();
  await reload();
});

describe('the processed-notices store', () => {
  it('keeps at most 1000 keys, dropping the oldest-inserted', () => {
    for (let i = 0; i < 1001; i += 1) expect(markNoticeProcessed(`k-${i}`, NOW + i)).toBe(true);
    expect(stored()).toHaveLength(1000);
    expect(stored()[0]).toEqual(['k-1', NOW + 1]);
    expect(markNoticeProcessed('k-0', NOW + 2000)).toBe(true);
    expect(markNoticeProcessed('k-1000', NOW + 2000)).toBe(false);
  });

  it.each([
    ['exactly 7 days old', NOW - WEEK, false],
    ['7 days and 1 ms old', NOW - WEEK - 1, true],
    ['exactly 5 min ahead', NOW + 300_000, false],
    ['5 min and 1 ms ahead', NOW + 300_001, true],
  ])('a stored key %s is new again: %s', async (_name, at, isNew) => {
    localStorage.setItem(KEY, JSON.stringify([['old', at]]));
    await reload();
    expect(markNoticeProcessed('old', NOW)).toBe(isNew);
  });

  it.each([
    ['not JSON', '{oops'],
    ['an object', '{"a":1}'],
    ['bad entries', '[["",1],"x",[7,"nope"],[null,5]]'],
  ])('treats a stored value that is %s as empty', async (_name, text) => {
    localStorage.setItem(KEY, text);
    await reload();
    expect(markNoticeProcessed('a', NOW)).toBe(true);
    expect(stored()).toEqual([['a', NOW]]);
  });

  it('drops keys that age past 7 days while the page lives, and keeps working without storage', () => {
    expect(markNoticeProcessed('a', NOW)).toBe(true);
    expect(markNoticeProcessed('a', NOW + WEEK)).toBe(false);
    expect(markNoticeProcessed('a', NOW + WEEK + 1)).toBe(true);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    expect(markNoticeProcessed('b', NOW)).toBe(true);
    expect(markNoticeProcessed('b', NOW)).toBe(false);
    vi.restoreAllMocks();
  });

  it('writes the keys of a batch once, at its end, also when the batch fails', () => {
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    const seen = batchNoticeWrites(() => {
      const answers = ['a', 'b', 'a', 'c'].map((key) => markNoticeProcessed(key, NOW));
      batchNoticeWrites(() => markNoticeProcessed('d', NOW));
      expect(setItem).not.toHaveBeenCalled();
      return answers;
    });
    expect(seen).toEqual([true, true, false, true]);
    expect(setItem).toHaveBeenCalledTimes(1);
    expect(stored().map(([key]) => key)).toEqual(['a', 'b', 'c', 'd']);
    expect(() =>
      batchNoticeWrites(() => {
        markNoticeProcessed('e', NOW);
        throw new Error('a frame that failed');
      }),
    ).toThrow('a frame that failed');
    expect(stored().map(([key]) => key)).toEqual(['a', 'b', 'c', 'd', 'e']);
    batchNoticeWrites(() => markNoticeProcessed('a', NOW));
    expect(setItem).toHaveBeenCalledTimes(2);
    vi.restoreAllMocks();
  });
});
