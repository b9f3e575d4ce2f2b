import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../api/apiError';
import { requestBadgeRefresh } from '../api/domEvents';
import { HIDDEN_FRAME_DELAY_MS } from '../stores/frameScheduler';
import { deferred, fakeSocket, ok, setVisibility, settle } from '../session/testing/sessionFakes';
import { createPresenceStore, type PresenceApi, type PresenceSocket, type PresenceStore } from './presenceStore';

const stores: PresenceStore[] = [];

function presenceHarness(options: { connected?: boolean; firstSnapshot?: Promise<ApiResult> } = {}) {
  const api = {
    getWorkbenchBootstrap: vi.fn((_options?: { force?: boolean }) => Promise.resolve(ok({}) as ApiResult)),
    getWorkbenchBadges: vi.fn((_options?: { force?: boolean }) => Promise.resolve(ok({}) as ApiResult)),
  };
  if (options.firstSnapshot) api.getWorkbenchBootstrap.mockReturnValueOnce(options.firstSnapshot);
  const socket = { ...fakeSocket(), isConnected: () => options.connected ?? false, getLatencyMs: () => 42 };
  const bridge = { setUnreadBadge: vi.fn((_count: number) => Promise.resolve()) };
  const store = createPresenceStore({
    api: api as unknown as PresenceApi,
    socket: socket as unknown as PresenceSocket,
    getBridge: () => Promise.resolve(bridge),
  });
  stores.push(store);
  return { api, socket, bridge, store, state: () => store.getSnapshot() };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubEnv('VITE_ONDARO_API_BASE_URL', 'https://api.example.cn');
  localStorage.clear();
  localStorage.setItem('agent-token', 'tok-1');
  setVisibility('visible');
});

afterEach(() => {
  for (const store of stores.splice(0)) store.dispose();
  vi.unstubAllEnvs();
  vi.useRealTimers();
});

describe('creation', () => {
  it('reads the snapshot, connects and starts from the socket state', async () => {
    const presence = presenceHarness({ connected: true });
    expect(presence.api.getWorkbenchBootstrap).toHaveBeenCalledTimes(1);
    expect(presence.socket.connect).toHaveBeenCalledTimes(1);
    expect(presence.state()).toMatchObject({ connected: true, latencyMs: 42 });
  });

  it('applies the snapshot: stats over the initial ones, badges normalised, avatars absolute', async () => {
    const snapshot = ok({
      stats: { visitors: 3, avgWaitSeconds: 12 },
      badges: { menu: { workbench: 2 } },
      presence: [{ id: 'a-1', avatar: '/uploads/a.png' }],
    });
    const presence = presenceHarness({ firstSnapshot: Promise.resolve(snapshot) });
    await settle();
    expect(presence.state().stats).toEqual({
      visitors: 3,
      bots: 0,
      queue: 0,
      activeConv: 0,
      onlineAgents: 0,
      totalAgents: 0,
      avgWaitSeconds: 12,
    });
    expect(presence.state().badges.conversationUnreadCount).toBe(2);
    expect(presence.state().agents).toEqual([
      { id: 'a-1', avatar: 'https://api.example.cn/uploads/a.png', avatarUrl: 'https://api.example.cn/uploads/a.png' },
    ]);
  });

  it('keeps badges a snapshot lacks, and empties agents when presence is no list', async () => {
    const presence = presenceHarness();
    presence.socket.emit('ticket.created', {});
    presence.socket.emit('presence.update', [{ id: 'a-1' }]);
    presence.api.getWorkbenchBootstrap.mockResolvedValueOnce(ok({ presence: 'none' }));
    await vi.advanceTimersByTimeAsync(1000);
    await presence.state().refresh();
    expect(presence.state().badges.ticketOpenCount).toBe(1);
    expect(presence.state().agents).toEqual([]);
  });
});

describe('ordering', () => {
  it('lets a "stats.update" during a snapshot read win over the snapshot\'s stats', async () => {
    const slow = deferred<ApiResult>();
    const presence = presenceHarness({ firstSnapshot: slow.promise });
    presence.socket.emit('stats.update', { queue: 4, type: 'stats.update' });
    slow.resolve(ok({ stats: { queue: 9 }, presence: [{ id: 'a-1' }] }));
    await settle();
    expect(presence.state().stats).toEqual({
      visitors: 0,
      bots: 0,
      queue: 4,
      activeConv: 0,
      onlineAgents: 0,
      totalAgents: 0,
    });
    expect(presence.state().agents).toEqual([{ id: 'a-1' }]);
  });

  it('applies a snapshot overtaken by a "ticket.created" but for its badges, bumping at once and reading badges once', async () => {
    const slow = deferred<ApiResult>();
    const presence = presenceHarness({ firstSnapshot: slow.promise });
    presence.socket.emit('ticket.created', {});
    expect(presence.state().badges.menu.tickets).toBe(1);
    slow.resolve(ok({ stats: { queue: 9 }, badges: { menu: { tickets: 0 } }, presence: [{ id: 'a-1' }] }));
    await settle();
    expect(presence.state()).toMatchObject({
      agents: [{ id: 'a-1' }],
      stats: { queue: 9 },
      badges: { ticketOpenCount: 1 },
    });
    presence.api.getWorkbenchBadges.mockResolvedValue(ok({ ticketOpenCount: 5 }));
    await vi.advanceTimersByTimeAsync(250);
    expect(presence.api.getWorkbenchBadges).toHaveBeenCalledTimes(1);
    expect(presence.api.getWorkbenchBadges).toHaveBeenCalledWith({ force: true });
    expect(presence.state().badges.menu.tickets).toBe(5);
  });

  it('keeps a poll under way when a badge read is scheduled', async () => {
    const presence = presenceHarness();
    await settle();
    const slow = deferred<ApiResult>();
    presence.api.getWorkbenchBootstrap.mockReturnValueOnce(slow.promise);
    await vi.advanceTimersByTimeAsync(15000);
    requestBadgeRefresh();
    slow.resolve(ok({ stats: { queue: 2 }, presence: [{ id: 'a-2' }] }));
    await settle();
    expect(presence.state()).toMatchObject({ agents: [{ id: 'a-2' }], stats: { queue: 2 } });
  });

  it.each([
    ['a burst: one read 250 ms after its last trigger', 100, 3, [450]],
    ['steady traffic: a read at least once a second', 200, 12, [1000, 2000, 2450]],
  ])('%s', async (_name, gapMs, triggers, readTimes) => {
    const presence = presenceHarness();
    await settle();
    const start = Date.now();
    const reads: number[] = [];
    presence.api.getWorkbenchBadges.mockImplementation(() => {
      reads.push(Date.now() - start);
      return Promise.resolve(ok({}) as ApiResult);
    });
    for (let i = 0; i < triggers; i += 1) {
      presence.socket.emit('offline.message.new', {});
      await vi.advanceTimersByTimeAsync(gapMs);
    }
    await vi.advanceTimersByTimeAsync(250);
    expect(presence.state().badges.offlineUnreadCount).toBe(triggers);
    expect(reads).toEqual(readTimes);
  });

  it('hears the unread count of reads that later triggers void, in the order they were asked', async () => {
    const presence = presenceHarness();
    await settle();
    const [voided, later] = [deferred<ApiResult>(), deferred<ApiResult>()];
    presence.api.getWorkbenchBadges.mockReturnValueOnce(voided.promise).mockReturnValueOnce(later.promise);
    const visitorWrites = () => presence.socket.emit('message.new', { senderType: 'visitor' });
    visitorWrites();
    await vi.advanceTimersByTimeAsync(250);
    visitorWrites();
    voided.resolve(ok({ conversationUnreadCount: 7 }));
    await settle();
    expect(presence.state().badges.conversationUnreadCount).toBe(0);
    expect(presence.state().unreadCountHeard()).toBe(7);

    const overtaken = deferred<ApiResult>();
    presence.api.getWorkbenchBootstrap.mockReturnValueOnce(overtaken.promise);
    void presence.state().refresh({ force: true });
    await vi.advanceTimersByTimeAsync(250);
    later.resolve(ok({ conversationUnreadCount: 9 }));
    await settle();
    overtaken.resolve(ok({ badges: { conversationUnreadCount: 8 } }));
    await settle();
    expect(presence.state().unreadCountHeard()).toBe(9);
  });

  it('drops a badge answer of another token', async () => {
    const presence = presenceHarness();
    const slow = deferred<ApiResult>();
    presence.api.getWorkbenchBadges.mockReturnValueOnce(slow.promise);
    requestBadgeRefresh();
    await vi.advanceTimersByTimeAsync(250);
    localStorage.setItem('agent-token', 'tok-2');
    slow.resolve(ok({ conversationUnreadCount: 8 }));
    await settle();
    expect(presence.state().badges.conversationUnreadCount).toBe(0);
  });
});

describe('events', () => {
  it.each([
    ['message.new from a visitor', 'message.new', { message: { sender_type: ' VISITOR ' } }, 1],
    ['message.new from an agent', 'message.new', { senderType: 'Agent' }, 0],
    ['message.new from the system', 'message.new', { senderType: 'system' }, 0],
    ['conversation.closed', 'conversation.closed', {}, 1],
    ['ticket.assigned', 'ticket.assigned', {}, 1],
    ['conversation.new', 'conversation.new', {}, 0],
    ['queue.updated', 'queue.updated', {}, 0],
  ])('%s schedules %s badge reads', async (_name, type, value, reads) => {
    const presence = presenceHarness();
    presence.socket.emit(type, value);
    await vi.advanceTimersByTimeAsync(250);
    expect(presence.api.getWorkbenchBadges).toHaveBeenCalledTimes(reads);
  });

  it('merges a single presence record and replaces the list with a list', () => {
    const presence = presenceHarness();
    presence.socket.emit('presence.update', [{ id: 'a-1', name: '林晓', status: 'online' }]);
    presence.socket.emit('presence.update', {
      id: 'a-1',
      status: 'busy',
      type: 'presence.update',
      clientReceivedAt: 'x',
    });
    presence.socket.emit('presence.update', { id: 'a-2', status: 'away' });
    expect(presence.state().agents).toEqual([
      { id: 'a-1', name: '林晓', status: 'busy' },
      { id: 'a-2', status: 'away' },
    ]);
  });

  it.each([
    ['shown: on the next animation frame', 'visible', 16],
    ['hidden: on a timer, with no frames to wait for', 'hidden', 100],
  ] as const)('tells readers of a burst of frames once, %s', async (_name, visibility, delayMs) => {
    const presence = presenceHarness();
    await vi.advanceTimersByTimeAsync(200);
    setVisibility(visibility);
    const listener = vi.fn();
    presence.store.subscribe(listener);
    for (let i = 0; i < 500; i += 1) {
      presence.socket.emit('presence.update', { id: `a-${i % 20}`, status: 'online' });
      presence.socket.emit('stats.update', { queue: i });
    }
    expect(presence.state()).toMatchObject({ stats: { queue: 499 } });
    expect(presence.state().agents).toHaveLength(20);
    expect(listener).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(delayMs);
    expect(listener).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1000);
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it("publishes the visitors page's count until it is taken back", async () => {
    const presence = presenceHarness();
    presence.state().setOnlineVisitorCount(12);
    presence.api.getWorkbenchBootstrap.mockResolvedValue(ok({ stats: { visitors: 3 } }));
    await presence.state().refresh();
    expect(presence.state().stats.visitors).toBe(12);
    presence.state().setOnlineVisitorCount(undefined);
    expect(presence.state().stats.visitors).toBe(3);
  });

  it('follows the connection and latency, and refreshes 1000 ms after a reconnect', async () => {
    const presence = presenceHarness();
    await settle();
    presence.socket.emit('connected', true);
    presence.socket.emit('latency.update', undefined);
    expect(presence.state()).toMatchObject({ connected: true, latencyMs: undefined });
    await vi.advanceTimersByTimeAsync(999);
    expect(presence.api.getWorkbenchBootstrap).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(presence.api.getWorkbenchBootstrap).toHaveBeenCalledTimes(2);
  });
});

describe('polling', () => {
  it('polls every 15 s while visible and signed in, not while hidden, once when shown again', async () => {
    const presence = presenceHarness();
    await vi.advanceTimersByTimeAsync(15000);
    expect(presence.api.getWorkbenchBootstrap).toHaveBeenCalledTimes(2);
    setVisibility('hidden');
    window.dispatchEvent(new Event('focus'));
    await vi.advanceTimersByTimeAsync(30000);
    expect(presence.api.getWorkbenchBootstrap).toHaveBeenCalledTimes(2);
    setVisibility('visible');
    expect(presence.api.getWorkbenchBootstrap).toHaveBeenCalledTimes(3);
  });

  it('publishes nothing for a poll that brings the same badges, agents and stats', async () => {
    const snapshot = () =>
      ok({ stats: { visitors: 3 }, badges: { menu: { workbench: 2 } }, presence: [{ id: 'a-1', status: 'online' }] });
    const presence = presenceHarness();
    presence.api.getWorkbenchBootstrap.mockImplementation(() => Promise.resolve(snapshot() as ApiResult));
    await vi.advanceTimersByTimeAsync(15000 + HIDDEN_FRAME_DELAY_MS);
    const first = presence.state();
    const published = vi.fn();
    presence.store.subscribe(published);
    await vi.advanceTimersByTimeAsync(30000);
    expect(presence.api.getWorkbenchBootstrap).toHaveBeenCalledTimes(4);
    expect(published).not.toHaveBeenCalled();
    expect(presence.state()).toBe(first);
    presence.api.getWorkbenchBootstrap.mockResolvedValueOnce(
      ok({
        stats: { visitors: 3 },
        badges: { menu: { workbench: 2 } },
        presence: [{ id: 'a-1', status: 'away' }],
      }) as ApiResult,
    );
    await vi.advanceTimersByTimeAsync(15000);
    expect(presence.state().agents).toEqual([{ id: 'a-1', status: 'away' }]);
    expect(presence.state().badges).toBe(first.badges);
  });

  it('does not poll signed out, and keeps the last values', async () => {
    const presence = presenceHarness();
    presence.socket.emit('ticket.created', {});
    localStorage.removeItem('agent-token');
    await vi.advanceTimersByTimeAsync(15000);
    expect(presence.api.getWorkbenchBootstrap).toHaveBeenCalledTimes(1);
    expect(presence.state().badges.ticketOpenCount).toBe(1);
  });
});

describe('taskbar badge', () => {
  it('hands over the conversation count only when it changes', async () => {
    const presence = presenceHarness();
    await settle();
    for (const count of [4, 4, 0]) {
      presence.api.getWorkbenchBadges.mockResolvedValueOnce(ok({ conversationUnreadCount: count }));
      requestBadgeRefresh();
      await vi.advanceTimersByTimeAsync(250);
    }
    expect(presence.bridge.setUnreadBadge.mock.calls.map(([count]) => count)).toEqual([0, 4, 0]);
  });

  it('cancels answers under way when disposed', async () => {
    const slow = deferred<ApiResult>();
    const presence = presenceHarness({ firstSnapshot: slow.promise });
    presence.store.dispose();
    slow.resolve(ok({ presence: [{ id: 'a-1' }] }));
    await settle();
    expect(presence.state().agents).toEqual([]);
  });
});
