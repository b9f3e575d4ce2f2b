import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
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
});
