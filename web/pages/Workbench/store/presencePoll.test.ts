import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { visitorPresenceDisplay } from '../../../core/visitors/visitorPresence';
import { PRESENCE_POLL_MS } from './presencePoll';
import { conversation, fakeWorkbench, NOW, SCOPE, settle } from './testing/fakeWorkbench';

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('visitor presence poll', () => {
  it('asks for the selected visitor every 15 s and puts a newer presence on its rows; a new selection asks the composer for the focus', async () => {
    const bench = fakeWorkbench();
    bench.store.setScope(SCOPE);
    const seen = new Date(NOW - 60_000).toISOString();
    bench.server.answerPage([
      conversation('a', { visitorId: 'v', visitorStatus: 'offline', visitorLastSeenAt: seen }),
      conversation('b', { visitorId: 'w' }),
    ]);
    await settle();
    expect(bench.snapshot.selectedId).toBe('a');
    const now = new Date(NOW + PRESENCE_POLL_MS).toISOString();
    bench.server.api.getVisitorPresence.mockResolvedValue({
      ok: true,
      message: '',
      data: { status: 'online', lastSeenAt: now },
    });
    expect(bench.server.api.getVisitorPresence).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(PRESENCE_POLL_MS);
    expect(bench.server.api.getVisitorPresence).toHaveBeenCalledWith('v');
    const row = bench.snapshot.tabList.find((entry) => entry.id === 'a');
    expect(row).toMatchObject({ visitorStatus: 'online', visitorLastSeenAt: now });

    const focusRequest = bench.snapshot.composerFocusRequest;
    bench.store.selectConversation('b');
    expect(bench.snapshot.composerFocusRequest).toBe(focusRequest + 1);
    await vi.advanceTimersByTimeAsync(PRESENCE_POLL_MS);
    expect(bench.server.api.getVisitorPresence).toHaveBeenLastCalledWith('w');
    bench.store.dispose();
    await vi.advanceTimersByTimeAsync(PRESENCE_POLL_MS);
    expect(bench.server.api.getVisitorPresence).toHaveBeenCalledTimes(2);
  });

  const at = (ms: number) => new Date(NOW + ms).toISOString();

  /** A workbench showing one conversation whose visitor was seen online 30 s ago. */
  async function showingOnlineVisitor() {
    const bench = fakeWorkbench();
    bench.store.setScope(SCOPE);
    bench.server.answerPage([
      conversation('a', { visitorId: 'v', visitorStatus: 'online', visitorLastSeenAt: at(-30_000) }),
    ]);
    await settle();
    return bench;
  }

  it.each([
    ['a later last-seen time alone publishes nothing and keeps the rows', { status: 'online' }, false],
    ['a visitor gone offline is published', { status: 'offline', source: 'widget' }, true],
  ])('%s', async (_case, answer, published) => {
    const bench = await showingOnlineVisitor();
    const before = bench.snapshot;
    const publishes = bench.publishes.count;
    bench.server.api.getVisitorPresence.mockResolvedValue({
      ok: true,
      message: '',
      data: { ...answer, lastSeenAt: at(PRESENCE_POLL_MS) },
    });
    await vi.advanceTimersByTimeAsync(PRESENCE_POLL_MS);
    expect(bench.server.api.getVisitorPresence).toHaveBeenCalledTimes(1);
    expect(bench.publishes.count - publishes).toBe(published ? 1 : 0);
    expect(bench.snapshot === before).toBe(!published);
    expect(bench.snapshot.tabList[0]?.visitorLastSeenAt).toBe(published ? at(PRESENCE_POLL_MS) : at(-30_000));
  });

  it('keeps the later last-seen times it does not publish, and publishes them before the drawn row would read offline', async () => {
    const bench = await showingOnlineVisitor();
    bench.server.api.getVisitorPresence.mockImplementation(() =>
      Promise.resolve({ ok: true, message: '', data: { status: 'online', lastSeenAt: new Date().toISOString() } }),
    );
    const before = bench.snapshot;
    // The drawn row, seen 30 s before, would read offline 10 min after that.
    await vi.advanceTimersByTimeAsync(9.5 * 60_000);
    expect(bench.snapshot).toBe(before);
    await vi.advanceTimersByTimeAsync(30_000);
    const { tabList, presenceNow } = bench.snapshot;
    expect(presenceNow).toBe(NOW + 10 * 60_000);
    expect(tabList[0]?.visitorLastSeenAt).not.toBe(at(-30_000));
    expect(visitorPresenceDisplay(tabList[0], presenceNow)).toMatchObject({ state: 'online', label: '访客在线' });
  });
});
