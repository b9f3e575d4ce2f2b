import type { ApiResult } from '../api/apiError';
import type { ApiClientOperations } from '../api/client';
// The workbench reads alone, not the whole client: the sign-in page's first load stays small.
import { getWorkbenchBadges, getWorkbenchBootstrap } from '../api/client/workbench';
import { BADGES_REFRESH_EVENT } from '../api/domEvents';
import { getAuthToken } from '../session/localSession';
import { agentSocket, type AgentSocket } from '../realtime/agentSocket';
import { realtimeEvents } from '../realtime/dispatcher';
import { RealtimeEvent } from '../realtime/events';
import { sameValue, shallowEqual } from '../records/keepUnchanged';
import { isRecord } from '../records/readers';
import { createPublisher, type OwnedStore, type Scheduler } from '../stores/externalStore';
import { nextFrame } from '../stores/frameScheduler';
import { browserBridge, type DesktopBridge } from '../desktopPort';
import type { WorkbenchBadges } from './badges';
import { createBadgeKeeper } from './badgeKeeper';
import {
  INITIAL_STATS,
  mergeAgentEntry,
  normalizeAgentList,
  statsFrom,
  type AgentPresence,
  type WorkbenchStats,
} from './presenceRecords';

export const POLL_INTERVAL_MS = 15000;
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

const defaultDeps = (): PresenceDeps => ({
  api: { getWorkbenchBootstrap, getWorkbenchBadges },
  socket: agentSocket,
  getBridge: () => Promise.resolve(browserBridge),
  schedule: nextFrame,
});

const isHidden = () => typeof document !== 'undefined' && document.visibilityState === 'hidden';

/**
 * The `presence` store: live figures, badges, colleagues and the connection state, for the life
 * of the page. A newer snapshot read or disposal voids an older snapshot; the badges have an
 * order of their own, so a badge trigger voids only the badges of a read under way.
 */
export function createPresenceStore(overrides: Partial<PresenceDeps> = {}): PresenceStore {
  const { api, socket, getBridge, schedule }: PresenceDeps = { ...defaultDeps(), ...overrides };
  let stats: WorkbenchStats = INITIAL_STATS;
  let onlineVisitorOverride: number | undefined;
  let agents: AgentPresence[] = [];
  let connected = socket.isConnected();
  let latencyMs = socket.getLatencyMs();
  let sequence = 0;
  let statsVersion = 0;
  let reconnectTimer: ReturnType<typeof setTimeout> | undefined;
  let polling = false;
  let disposed = false;

  const publishedStats = () =>
    onlineVisitorOverride === undefined ? stats : { ...stats, visitors: onlineVisitorOverride };
  const badgeKeeper = createBadgeKeeper({ api, getBridge, onChange: () => publish() });
  const { scheduleRefresh: scheduleBadgeRefresh, bump, unreadCountHeard } = badgeKeeper;
  const publishedFields = (): PublishedFields => ({
    stats: publishedStats(),
    badges: badgeKeeper.badges(),
    agents,
    connected,
    latencyMs,
  });
  const publisher = createPublisher<PresenceSnapshot>(
    { ...publishedFields(), refresh, setOnlineVisitorCount, unreadCountHeard },
    schedule,
  );
  const publish = () => {
    if (!disposed) publishChanges(publisher, publishedFields());
  };

  async function refresh(options: { force?: boolean } = {}): Promise<ApiResult> {
    const number = (sequence += 1);
    const badgeRead = badgeKeeper.startRead();
    const token = getAuthToken();
    const version = statsVersion;
    const result = await api.getWorkbenchBootstrap(options);
    if (getAuthToken() !== token) return result;
    const data = isRecord(result.data) ? result.data : {};
    badgeRead.hear(data.badges);
    if (sequence !== number) return result;
    if (statsVersion === version) stats = statsFrom(data.stats);
    // A badge trigger since the read began: its own badge read follows, the bump stays until then.
    badgeRead.apply(data.badges);
    const nextAgents = normalizeAgentList(data.presence);
    // A poll that brings the same records keeps them, so that nothing re-renders for it.
    if (!sameValue(agents, nextAgents)) agents = nextAgents;
    publish();
    return result;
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

  refresh().catch(() => undefined);
  socket.connect();
  const stopWatching = watchPage(poll, scheduleBadgeRefresh);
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
  badgeKeeper.handOverBadgeCount();

  return {
    subscribe: publisher.subscribe,
    getSnapshot: publisher.getSnapshot,
    dispose: () => {
      disposed = true;
      badgeKeeper.dispose();
      if (reconnectTimer !== undefined) clearTimeout(reconnectTimer);
      sequence += 1;
      stopWatching();
      for (const unsubscribe of unsubscribes) unsubscribe();
    },
  };
}

/** Polls regularly and when the page comes back; the pages' badge event asks for the badges. */
function watchPage(poll: () => void, refreshBadges: () => void): () => void {
  const interval = setInterval(poll, POLL_INTERVAL_MS);
  window.addEventListener('focus', poll);
  document.addEventListener('visibilitychange', poll);
  window.addEventListener(BADGES_REFRESH_EVENT, refreshBadges);
  return () => {
    clearInterval(interval);
    window.removeEventListener('focus', poll);
    document.removeEventListener('visibilitychange', poll);
    window.removeEventListener(BADGES_REFRESH_EVENT, refreshBadges);
  };
}

type PublishedFields = Pick<PresenceSnapshot, 'stats' | 'badges' | 'agents' | 'connected' | 'latencyMs'>;

/** Publishes the fields when one of them changed, keeping the stats object while nothing in it did. */
function publishChanges(publisher: ReturnType<typeof createPublisher<PresenceSnapshot>>, fields: PublishedFields) {
  const previous = publisher.getSnapshot();
  const next = { ...previous, ...fields };
  // Readers of the stats alone do not re-render for an equal copy.
  next.stats = shallowEqual(previous.stats, fields.stats) ? previous.stats : fields.stats;
  const same = (key: string) => next[key as keyof PresenceSnapshot] === previous[key as keyof PresenceSnapshot];
  if (!Object.keys(next).every(same)) publisher.publish(next);
}
