import { App } from 'antd';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { ApiClient } from '../../core/api/client';
import { agentSocket } from '../../core/realtime/agentSocket';
import { realtimeEvents } from '../../core/realtime/dispatcher';
import { RealtimeEvent } from '../../core/realtime/events';
import { getAuthToken } from '../../core/session/localSession';
import { useStoreSelector } from '../../core/stores/StoreRegistryProvider';
import { failureMessage } from '../../core/widgets';
import {
  applySnapshot,
  applyUpdate,
  EMPTY_LIST,
  keepShownRows,
  nextOfflineAt,
  onlineRowsAt,
  updateRecord,
  type VisitorListState,
} from './model/visitorList';
import type { VisitorRow } from './model/visitorRow';

const SILENT_REFRESH_MS = 15_000;
const IDENTITY_SETTINGS_DELAY_MS = 200;

/** Told which cached visitors changed: one id, or every one after a snapshot. */
export type CacheListener = (cache: ReadonlyMap<string, VisitorRow>, changed: string | 'all') => void;

export interface VisitorsData {
  state: VisitorListState;
  /** The clock of the last tick, snapshot or update (ms). */
  tick: number;
  /**
   * The list's rows on line at the tick, as the table last had them: a row whose sighting alone
   * moved is still the one shown, so look a visitor up in the list before acting on its row.
   */
  onlineRows: readonly VisitorRow[];
  loading: boolean;
  refresh: () => void;
  /** Replaces the state from outside the loading (the drawer's profile, a saved remark). */
  commit: (next: VisitorListState) => void;
  stateRef: { readonly current: VisitorListState };
}

/**
 * The online list: snapshots on mount, on "刷新", every 15 s and when the window comes back,
 * "visitor.update" frames between them, and a tick whenever a visitor's sighting grows too old
 * to count as on line. Publishes the online count to the presence store while the page is shown.
 */
export function useVisitorsData(onCacheChanged: CacheListener): VisitorsData {
  const { message } = App.useApp();
  const setOnlineVisitorCount = useStoreSelector('presence', (presence) => presence.setOnlineVisitorCount);
  const [state, setState] = useState<VisitorListState>(EMPTY_LIST);
  const [tick, setTick] = useState(() => Date.now());
  const [loading, setLoading] = useState(false);
  const stateRef = useRef(state);
  const sequence = useRef(0);
  const silentRunning = useRef(false);
  const listener = useRef(onCacheChanged);
  listener.current = onCacheChanged;

  const commit = useCallback((next: VisitorListState) => {
    stateRef.current = next;
    setState(next);
  }, []);

  // Never rejects: a failure of a shown load shows in a toast, a silent one waits for the next.
  const load = useCallback(
    async (visible: boolean) => {
      sequence.current += 1;
      const mine = sequence.current;
      const token = getAuthToken();
      const cacheAtStart = stateRef.current.cache;
      if (visible) setLoading(true);
      const current = () => mine === sequence.current && getAuthToken() === token;
      try {
        const answer = await ApiClient.refreshVisitors();
        if (!current()) return;
        const now = Date.now();
        const next = applySnapshot(stateRef.current, answer.data, answer.observedAt || '', cacheAtStart, now);
        // A snapshot that brings the same list keeps the tick too, so the table is not drawn again.
        if (next.list !== stateRef.current.list) setTick(now);
        commit(next);
        listener.current(next.cache, 'all');
      } catch (error) {
        if (current() && visible) void message.error(failureMessage(error, '访客列表加载失败'));
      } finally {
        if (mine === sequence.current) setLoading(false);
      }
    },
    [commit, message],
  );

  // Each load below applies its own result and failure.
  const refresh = useCallback(() => void load(true), [load]);

  useEffect(() => {
    void load(true);
    const silent = () => {
      if (document.visibilityState === 'hidden' || silentRunning.current) return;
      silentRunning.current = true;
      void load(false).finally(() => {
        silentRunning.current = false;
      });
    };
    let identityTimer: ReturnType<typeof setTimeout> | undefined;
    const silentTimer = setInterval(silent, SILENT_REFRESH_MS);
    window.addEventListener('focus', silent);
    document.addEventListener('visibilitychange', silent);
    const events = realtimeEvents(agentSocket);
    const offConnected = events.on(RealtimeEvent.connected, (connected) => {
      if (connected) silent();
    });
    const offUpdate = events.on(RealtimeEvent.visitorUpdate, ({ fields: payload }) => {
      const now = Date.now();
      const next = applyUpdate(stateRef.current, payload, now);
      if (next === stateRef.current) return;
      setTick(now);
      commit(next);
      listener.current(next.cache, String(updateRecord(payload)?.id));
    });
    const offIdentity = events.on(RealtimeEvent.visitorIdentitySettingsUpdated, () => {
      clearTimeout(identityTimer);
      // The load applies its own result and failure.
      identityTimer = setTimeout(() => void load(true), IDENTITY_SETTINGS_DELAY_MS);
    });
    return () => {
      sequence.current += 1;
      clearInterval(silentTimer);
      clearTimeout(identityTimer);
      window.removeEventListener('focus', silent);
      document.removeEventListener('visibilitychange', silent);
      offConnected();
      offUpdate();
      offIdentity();
    };
  }, [commit, load]);

  // Who is on line changes only when a sighting grows too old (durations keep their own clock),
  // so the tick waits for the next such moment.
  useEffect(() => {
    const next = nextOfflineAt(state.list, tick);
    if (next === undefined) return;
    const timer = setTimeout(() => setTick(Date.now()), Math.max(0, next - Date.now()));
    return () => clearTimeout(timer);
  }, [state.list, tick]);

  // The rows handed out last, for the next ones to keep those a new sighting alone changed.
  const shownRows = useRef<readonly VisitorRow[]>([]);
  const onlineRows = useMemo(() => {
    shownRows.current = keepShownRows(shownRows.current, onlineRowsAt(state.list, tick));
    return shownRows.current;
  }, [state.list, tick]);

  // The count is withdrawn only when the page goes, not when the store's snapshot changes.
  const publishCount = useRef(setOnlineVisitorCount);
  publishCount.current = setOnlineVisitorCount;
  const count = onlineRows.length;
  useEffect(() => {
    if (state.loaded) publishCount.current(count);
  }, [count, state.loaded]);
  useEffect(() => () => publishCount.current(undefined), []);

  return { state, tick, onlineRows, loading, refresh, commit, stateRef };
}
