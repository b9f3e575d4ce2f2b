// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { OndaroApiError } from '../../../core/api/apiError';
import { createReadSync, type ReadSyncDeps } from './readSync';

/** Read requests that the test answers one by one; rows with unread counts. */
function setup(unread: Record<string, number> = { a: 2, b: 1 }) {
  const rows = new Map(Object.entries(unread));
  const requests: { id: string; at: number; settle: (error?: unknown) => void }[] = [];
  let scope = 's-1';
  let selected = 'a';
  const deps: ReadSyncDeps = {
    clock: {
      now: () => Date.now(),
      setTimeout: (run, ms) => setTimeout(run, ms),
      clearTimeout: (handle) => clearTimeout(handle as number),
    },
    markConversationRead: (id) =>
      new Promise((done, fail) =>
        requests.push({ id, at: Date.now(), settle: (error) => (error ? fail(error) : done(undefined)) }),
      ),
    requestBadgeRefresh: vi.fn(),
    clearUnread: (id) => {
      const had = (rows.get(id) ?? 0) > 0;
      rows.set(id, 0);
      return had;
    },
    dismissNotices: vi.fn(),
    isTransferProtected: (id) => id === 'protected',
    scope: () => scope,
    token: () => 't',
    selectedId: () => selected,
    errorToast: vi.fn(),
  };
  const sync = createReadSync(deps);
  const start = Date.now();
  const since = () => requests.map((request) => request.at - start);
  return {
    sync,
    deps,
    rows,
    requests,
    since,
    setScope: (next: string) => (scope = next),
    select: (id: string) => (selected = id),
  };
}

beforeEach(() => vi.useFakeTimers({ now: Date.parse('2026-03-05T02:00:00Z') }));
afterEach(() => vi.useRealTimers());

describe('read sync', () => {
  it('sends one request 250 ms after the first of a burst, and clears the rows at once', async () => {
    const { sync, rows, since } = setup();
    sync.markConversationSeen('a');
    expect(rows.get('a')).toBe(0);
    await vi.advanceTimersByTimeAsync(50);
    sync.markConversationSeen('a', true);
    await vi.advanceTimersByTimeAsync(50);
    sync.markConversationSeen('a', true);
    await vi.advanceTimersByTimeAsync(1000);
    expect(since()).toEqual([250]);
  });

  it('follows a mark that arrived during the request with exactly one more, 250 ms after it finished', async () => {
    const { sync, requests, since } = setup();
    sync.markConversationSeen('a');
    await vi.advanceTimersByTimeAsync(250);
    sync.markConversationSeen('a', true);
    sync.markConversationSeen('a', true);
    await vi.advanceTimersByTimeAsync(100);
    requests[0]?.settle();
    await vi.advanceTimersByTimeAsync(1000);
    expect(since()).toEqual([250, 600]);
  });

  it.each([
    ['a conversation without unread messages', 'none', false, 0, 1],
    ['a forced mark without unread messages', 'none', true, 1, 1],
    ['a transfer under protection', 'protected', true, 1, 0],
  ])('for %s', async (_, id, force, sent, dismissed) => {
    const { sync, deps, requests } = setup({ protected: 1 });
    sync.markConversationSeen(id, force);
    await vi.advanceTimersByTimeAsync(300);
    expect(requests).toHaveLength(sent);
    expect(deps.dismissNotices).toHaveBeenCalledTimes(dismissed);
  });

  it('reloads the badges once, 500 ms after marks of several conversations succeed', async () => {
    const { sync, deps, requests } = setup();
    sync.markConversationSeen('a');
    sync.markConversationSeen('b');
    await vi.advanceTimersByTimeAsync(250);
    for (const request of requests) request.settle();
    await vi.advanceTimersByTimeAsync(499);
    expect(deps.requestBadgeRefresh).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(deps.requestBadgeRefresh).toHaveBeenCalledTimes(1);
  });

  it('shows a failure at most every 10 s, never for 403 or 404 or another selection', async () => {
    const { sync, deps, requests, rows, select } = setup();
    const fail = async (error: unknown) => {
      rows.set('a', 1);
      sync.markConversationSeen('a');
      await vi.advanceTimersByTimeAsync(250);
      requests.at(-1)?.settle(error);
      await vi.advanceTimersByTimeAsync(0);
    };
    await fail(new OndaroApiError('busy', 500));
    await fail(new OndaroApiError('busy', 500));
    expect(deps.errorToast).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(10_000);
    await fail(new OndaroApiError('gone', 404));
    select('b');
    await fail(new OndaroApiError('busy', 500));
    expect(deps.errorToast).toHaveBeenCalledTimes(1);
    expect(rows.get('a')).toBe(0);
  });

  it('drops a read not yet sent before an unread mark, and waits for one in flight', async () => {
    const { sync, requests } = setup();
    sync.markConversationSeen('a');
    await sync.settleBeforeUnread('a');
    await vi.advanceTimersByTimeAsync(1000);
    expect(requests).toHaveLength(0);

    sync.markConversationSeen('b');
    await vi.advanceTimersByTimeAsync(250);
    let settled = false;
    void sync.settleBeforeUnread('b').then(() => (settled = true));
    await vi.advanceTimersByTimeAsync(100);
    expect(settled).toBe(false);
    requests[0]?.settle();
    await vi.advanceTimersByTimeAsync(25);
    expect(settled).toBe(true);
  });

  it('lets later marks through after a scope change left a request in flight', async () => {
    const { sync, requests, rows, setScope } = setup();
    sync.markConversationSeen('a');
    await vi.advanceTimersByTimeAsync(250);
    setScope('s-2');
    sync.reset();
    requests[0]?.settle();
    rows.set('a', 1);
    sync.markConversationSeen('a');
    await vi.advanceTimersByTimeAsync(250);
    expect(requests).toHaveLength(2);
  });

  it('sends nothing when the page leaves within 250 ms', async () => {
    const { sync, requests } = setup();
    sync.markConversationSeen('a');
    sync.dispose();
    await vi.advanceTimersByTimeAsync(1000);
    expect(requests).toHaveLength(0);
  });
});
