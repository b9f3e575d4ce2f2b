import type { ApiResult } from '../api/apiError';
import type { ApiClientOperations } from '../api/client';
// The workbench reads alone, not the whole client: the sign-in page's first load stays small.
import { getWorkbenchBadges, getWorkbenchBootstrap } from '../api/client/workbench';
import { BADGES_REFRESH_EVENT } from '../api/domEvents';
import { getAuthToken } from '../session/localSession';
import { agentSocket, type AgentSocket } from '../realtime/agentSocket';
import { realtimeEvents } from '../realtime/dispatcher';
import { RealtimeEvent } from '../realtime/events';
import { isRecord } from '../records/readers';
import { createPublisher, type OwnedStore, type Scheduler } from '../stores/externalStore';
import { nextFrame } from '../stores/frameScheduler';
import { browserBridge, type DesktopBridge } from '../desktopPort';
import {
  EMPTY_BADGES,
  bumpBadge,
  countOf,
  looksLikeBadges,
  normalizeWorkbenchBadges,
  type BadgeKey,
  type WorkbenchBadges,
} from './badges';
import {
  INITIAL_STATS,
  mergeAgentEntry,
  normalizeAgentList,
  statsFrom,
  type AgentPresence,
  type WorkbenchStats,
} from './presenceRecords';

export const POLL_INTERVAL_MS = 15000;
export const BADGE_REFRESH_DELAY_MS = 250;
/** Under steady traffic the badges are still read at least this often. */
export const BADGE_REFRESH_MAX_WAIT_MS = 1000;
export const RECONNECT_REFRESH_DELAY_MS = 1000;

export type PresenceApi = Pick<ApiClientOperations, 'getWorkbenchBootstrap' | 'getWorkbenchBadges'>;
export type PresenceSocket = Pick<AgentSocket, 'connect' | 'isConnected' | 'getLatencyMs' | 'on'>;
export type PresenceBridge = Pick<DesktopBridge, 'setUnreadBadge'>;

export interface PresenceDeps {
  api: PresenceApi;
  socket: PresenceSocket;
  getBridge: () => Promise<PresenceBridge>;
  /** When readers hear of changes: once per animation frame, however many frames arrive. */
  schedule: Scheduler;
}

export interface PresenceSnapshot {
  stats: WorkbenchStats;
  badges: WorkbenchBadges;
  agents: AgentPresence[];
  connected: boolean;
  latencyMs: number | undefined;
  refresh(options?: { force?: boolean }): Promise<ApiResult>;
  setOnlineVisitorCount(count: number | undefined): void;
  /**
   * The conversation unread count of the latest-asked read that has answered, whether or not its
   * badges were applied: under steady traffic each trigger voids the read under way, so the
   * badges can stay old for many seconds while newer counts keep arriving.
   */
  unreadCountHeard(): number;
}

export type PresenceStore = OwnedStore<PresenceSnapshot>;

const isHidden = () => typeof document !== 'undefined' && document.visibilityState === 'hidden';

/**
 * The `presence` store: live figures, badges, colleagues and the connection state, for the life
 * of the page. A newer snapshot read or disposal voids an older snapshot; the badges have an
 * order of their own, so a badge trigger voids only the badges of a read under way.
 */
export function createPresenceStore(overrides: Partial<PresenceDeps> = {}): PresenceStore {
  const { api, socket, getBridge, schedule } = {
    api: { getWorkbenchBootstrap, getWorkbenchBadges },
    socket: agentSocket,
    getBridge: () => Promise.resolve(browserBridge),
    schedule: nextFrame,
    ...overrides,
  };
  let stats: WorkbenchStats = INITIAL_STATS;
  let onlineVisitorOverride: number | undefined;
  let badges: WorkbenchBadges = EMPTY_BADGES;
  let agents: AgentPresence[] = [];
  let connected = socket.isConnected();
  let latencyMs = socket.getLatencyMs();
  let sequence = 0;
  let badgeSequence = 0;
  let statsVersion = 0;
  let lastBadgeCount: number | undefined;
  let readsAsked = 0;
  let heard = { asked: 0, unreadCount: 0 };
  let handover = 0;
  let badgeTimer: ReturnType<typeof setTimeout> | undefined;
  let badgeBurstStart = 0;
  let reconnectTimer: ReturnType<typeof setTimeout> | undefined;
  let polling = false;
  let disposed = false;

  const publishedStats = () =>
    onlineVisitorOverride === undefined ? stats : { ...stats, visitors: onlineVisitorOverride };
  const publisher = createPublisher<PresenceSnapshot>(
    { stats, badges, agents, connected, latencyMs, refresh, setOnlineVisitorCount, unreadCountHeard },
    schedule,
  );
  const publish = () => {
    if (disposed) return;
    const previous = publisher.getSnapshot();
    const next = { ...previous, badges, agents, connected, latencyMs };
    // Keep the stats object while nothing in it changed, so readers of it alone do not re-render.
    const nextStats = publishedStats();
    next.stats = shallowEqual(previous.stats, nextStats) ? previous.stats : nextStats;
    if (
      Object.keys(next).every((key) => next[key as keyof PresenceSnapshot] === previous[key as keyof PresenceSnapshot])
    )
      return;
    publisher.publish(next);
  };

  function setBadges(next: WorkbenchBadges): void {
    badges = sameRecords(badges, next) ? badges : next;
    handOverBadgeCount();
  }

  /** The taskbar badge follows the conversation count; only a newer count cancels one under way. */
  function handOverBadgeCount(): void {
    const count = countOf(badges.conversationUnreadCount);
    if (count === lastBadgeCount) return;
    lastBadgeCount = count;
    const mine = (handover += 1);
    getBridge()
      .then((bridge) => (mine === handover && !disposed ? bridge.setUnreadBadge(count) : undefined))
      .catch(() => undefined);
  }

  function unreadCountHeard(): number {
    return heard.unreadCount;
  }

  /** A read's answer of the same sign-in: its conversation count, when no later-asked read answered first. */
  function hear(asked: number, answered: unknown): void {
    if (asked < heard.asked || !looksLikeBadges(answered)) return;
    heard = { asked, unreadCount: countOf(normalizeWorkbenchBadges(answered).conversationUnreadCount) };
  }

  async function refresh(options: { force?: boolean } = {}): Promise<ApiResult> {
    const number = (sequence += 1);
    const badgeNumber = (badgeSequence += 1);
    const asked = (readsAsked += 1);
    const token = getAuthToken();
    const version = statsVersion;
    const result = await api.getWorkbenchBootstrap(options);
    if (getAuthToken() !== token) return result;
    const data = isRecord(result.data) ? result.data : {};
    hear(asked, data.badges);
    if (sequence !== number) return result;
    if (statsVersion === version) stats = statsFrom(data.stats);
    // A badge trigger since the read began: its own badge read follows, the bump stays until then.
    if (badgeSequence === badgeNumber && looksLikeBadges(data.badges)) setBadges(normalizeWorkbenchBadges(data.badges));
    const nextAgents = normalizeAgentList(data.presence);
    // A poll that brings the same records keeps them, so that nothing re-renders for it.
    if (!sameRecords(agents, nextAgents)) agents = nextAgents;
    publish();
    return result;
  }

  async function refreshBadges(): Promise<void> {
    const number = (badgeSequence += 1);
    const asked = (readsAsked += 1);
    const token = getAuthToken();
    const result = await api.getWorkbenchBadges({ force: true });
    if (getAuthToken() !== token) return;
    hear(asked, result.data);
    if (badgeSequence !== number || !looksLikeBadges(result.data)) return;
    setBadges(normalizeWorkbenchBadges(result.data));
    publish();
  }

  /**
   * A burst of triggers costs one read, after the last of them but no later than the maximum wait
   * after the first; badges of reads under way are void at once.
   */
  function scheduleBadgeRefresh(): void {
    badgeSequence += 1;
    const now = Date.now();
    if (badgeTimer === undefined) badgeBurstStart = now;
    else clearTimeout(badgeTimer);
    const delay = Math.min(BADGE_REFRESH_DELAY_MS, badgeBurstStart + BADGE_REFRESH_MAX_WAIT_MS - now);
    badgeTimer = setTimeout(
      () => {
        badgeTimer = undefined;
        refreshBadges().catch(() => undefined);
      },
      Math.max(0, delay),
    );
  }

  function poll(): void {
    if (disposed || isHidden() || !getAuthToken() || polling) return;
    polling = true;
    refresh()
      .catch(() => undefined)
      .finally(() => {
        polling = false;
      });
  }

  function setOnlineVisitorCount(count: number | undefined): void {
    onlineVisitorOverride = count;
    publish();
  }

  const bump = (key: BadgeKey) => () => {
    setBadges(bumpBadge(badges, key));
    publish();
    scheduleBadgeRefresh();
  };

  refresh().catch(() => undefined);
  socket.connect();
  const interval = setInterval(poll, POLL_INTERVAL_MS);
  window.addEventListener('focus', poll);
  document.addEventListener('visibilitychange', poll);
  window.addEventListener(BADGES_REFRESH_EVENT, scheduleBadgeRefresh);
  const events = realtimeEvents(socket);
  const unsubscribes = [
    events.on(RealtimeEvent.connected, (isConnected) => {
      connected = isConnected;
      publish();
      if (connected && reconnectTimer === undefined) {
        reconnectTimer = setTimeout(() => {
          reconnectTimer = undefined;
          poll();
        }, RECONNECT_REFRESH_DELAY_MS);
      }
    }),
    events.on(RealtimeEvent.latency, (latency) => {
      latencyMs = latency;
      publish();
    }),
    events.on(RealtimeEvent.statsUpdate, (event) => {
      statsVersion += 1;
      stats = statsFrom(event.stats);
      publish();
    }),
    events.on(RealtimeEvent.presenceUpdate, (event) => {
      agents = 'entries' in event ? normalizeAgentList(event.entries) : mergeAgentEntry(agents, event.entry);
      publish();
    }),
    events.on(RealtimeEvent.messageNew, (event) => {
      if (event.senderType === 'visitor') scheduleBadgeRefresh();
    }),
    events.on(RealtimeEvent.conversationClosed, scheduleBadgeRefresh),
    events.on(RealtimeEvent.conversationTransfer, scheduleBadgeRefresh),
    events.on(RealtimeEvent.offlineMessageNew, bump('messages')),
    events.on(RealtimeEvent.ticketCreated, bump('tickets')),
    events.on(RealtimeEvent.ticketUpdated, scheduleBadgeRefresh),
    events.on(RealtimeEvent.ticketStatusUpdated, scheduleBadgeRefresh),
    events.on(RealtimeEvent.ticketAssigned, scheduleBadgeRefresh),
  ];
  handOverBadgeCount();

  return {
    subscribe: publisher.subscribe,
    getSnapshot: publisher.getSnapshot,
    dispose: () => {
      disposed = true;
      if (badgeTimer !== undefined) clearTimeout(badgeTimer);
      if (reconnectTimer !== undefined) clearTimeout(reconnectTimer);
      sequence += 1;
      badgeSequence += 1;
      clearInterval(interval);
      window.removeEventListener('focus', poll);
      document.removeEventListener('visibilitychange', poll);
      window.removeEventListener(BADGES_REFRESH_EVENT, scheduleBadgeRefresh);
      for (const unsubscribe of unsubscribes) unsubscribe();
    },
  };
}

/** Whether two records read from the server hold the same values (plain data in the same order). */
function sameRecords(a: unknown, b: unknown): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}

function shallowEqual(a: Record<string, unknown>, b: Record<string, unknown>): boolean {
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((key) => Object.is(a[key], b[key]));
}
