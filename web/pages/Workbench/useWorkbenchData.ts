import { message } from 'antd';
import { useEffect, useMemo, useRef, useSyncExternalStore } from 'react';
import { useLocation, useNavigate } from 'react-router-dom';
import { agentTakesNotices, type AgentProfile } from '../../core/api/agentProfile';
import { ApiClient } from '../../core/api/client';
import { getAuthToken } from '../../core/session/localSession';
import {
  buildNotificationScope,
  takeWorkbenchOpen,
  WORKBENCH_NOTIFICATION_OPEN_EVENT,
  type WorkbenchOpenDetail,
} from '../../core/notificationScope';
import { agentSocket } from '../../core/realtime/agentSocket';
import { useStore, useStoreReader, useStoreSelector } from '../../core/stores';
import { nextFrame } from '../../core/stores/frameScheduler';
import {
  batchNoticeWrites,
  dismissConversationNotices,
  isWorkbenchNoticeOwner,
  notifyConversationEvent,
  notifyIncomingMessage,
  registerNoticeForeground,
} from '../../notify';
import { tabFromSearch } from './model/conversationHelpers';
import type { NoticePort, WorkbenchDeps } from './store/storeTypes';
import { createWorkbenchStore, type WorkbenchStore } from './store/workbenchStore';
import { createMessageStore } from './messages/messageStore';
import { pageUnsentSends } from './send/keptSends';
import { useReadSync } from './readSync/useReadSync';

/**
 * While it shows, the workbench raises its own notices instead of the layout, under the same rule:
 * not while the agent is offline or their realtime channel is disabled.
 */
const workbenchNotices = (agent: () => AgentProfile | null): NoticePort => ({
  mayRaise: () => agentTakesNotices(agent()) && isWorkbenchNoticeOwner(),
  notifyConversationEvent: (notice) => void notifyConversationEvent(notice),
  notifyIncomingMessage: (notice) => void notifyIncomingMessage(notice),
  dismissConversationNotices,
  batch: batchNoticeWrites,
});

const hasAttention = () => document.visibilityState === 'visible' && document.hasFocus();

/** The page's one workbench store, wired to the session, the router, the socket and the window. */
export function useWorkbenchData() {
  const { agent, token } = useStore('session');
  const readSession = useStoreReader('session');
  // Not the whole store: the connection's latency changes with every heartbeat and shows only in the
  // top bar, the colleagues with every presence frame and show only in the dialogs, and the tabs'
  // counts are read by the list's header itself.
  const presence = { refresh: useStoreSelector('presence', (snapshot) => snapshot.refresh) };
  const location = useLocation();
  const navigate = useNavigate();
  const routeRef = useRef({ location, navigate, agent });
  routeRef.current = { location, navigate, agent };

  const { store, messageStore } = useMemo(() => {
    // The message store writes into the workbench store, which takes it as its message loader.
    const host: { workbench?: WorkbenchStore } = {};
    const messageStore = createMessageStore({
      listMessages: (id, params, options) => ApiClient.listMessages(id, params, options),
      held: {
        read: (id) => host.workbench?.getSnapshot().messages.get(id),
        write: (id, update) => host.workbench?.updateMessages(id, update),
      },
      scope: () => host.workbench?.getSnapshot().scope ?? '',
      token: () => getAuthToken(),
      selectedId: () => host.workbench?.getSnapshot().selectedId ?? '',
      onMissing: (id) => host.workbench?.removeConversation(id),
      warn: (text, error) => console.warn(text, error),
    });
    const deps: WorkbenchDeps = {
      api: ApiClient,
      socket: agentSocket,
      clock: {
        now: () => Date.now(),
        setTimeout: (run, ms) => window.setTimeout(run, ms),
        clearTimeout: (handle) => window.clearTimeout(handle as number),
        setInterval: (run, ms) => window.setInterval(run, ms),
        clearInterval: (handle) => window.clearInterval(handle as number),
        // A page hidden to the tray gets no animation frames; its realtime frames still apply.
        requestFrame: nextFrame,
      },
      identity: {
        scope: () => '',
        token: () => getAuthToken(),
        agentId: () => routeRef.current.agent?.id ?? '',
      },
      notices: workbenchNotices(() => readSession().agent),
      page: {
        isHidden: () => document.visibilityState === 'hidden',
        hasAttention,
        onWorkbenchRoute: () => routeRef.current.location.pathname === '/workbench',
        replaceQuery: (search) => routeRef.current.navigate(`/workbench${search}`, { replace: true }),
        currentQuery: () => routeRef.current.location.search,
        errorToast: (text) => void message.error(text),
        successToast: (text) => void message.success(text),
        warningToast: (text) => void message.warning(text),
        warn: (text, error) => console.warn(text, error),
        focusWindow: () => window.focus(),
      },
      messages: messageStore,
      unsent: pageUnsentSends,
    };
    const workbench = createWorkbenchStore(deps, tabFromSearch(location.search));
    host.workbench = workbench;
    return { store: workbench, messageStore };
    // One store for the page's life; later values are read through routeRef.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  useEffect(() => {
    store.start();
    return () => store.dispose();
  }, [store]);
  useEffect(() => registerNoticeForeground(), []);

  const scope = buildNotificationScope({
    merchantId: agent?.merchantId,
    agentId: agent?.id,
    sessionId: agent?.sessionId,
    authToken: token,
  });
  useEffect(() => {
    messageStore.reset();
    store.setScope(scope);
  }, [store, messageStore, scope]);
  useEffect(() => () => store.setScope(''), [store]);
  // A toast clicked while the workbench shows is handed over here, or waits for the mount.
  useEffect(() => {
    if (!scope) return undefined;
    const waiting = takeWorkbenchOpen(scope);
    if (waiting) store.openFromNotice(waiting);
    const handOver = (event: Event) => {
      const detail = (event as CustomEvent<WorkbenchOpenDetail>).detail;
      if (detail?.notificationScope !== scope) return;
      takeWorkbenchOpen(scope);
      store.openFromNotice(detail.conversationId);
    };
    window.addEventListener(WORKBENCH_NOTIFICATION_OPEN_EVENT, handOver);
    return () => window.removeEventListener(WORKBENCH_NOTIFICATION_OPEN_EVENT, handOver);
  }, [store, scope]);
  useEffect(() => store.applyQuery(location.search), [store, location.search]);
  useEffect(() => {
    const focus = () => store.attentionChanged('focus');
    const blur = () => store.attentionChanged('blur');
    const visibility = () => store.attentionChanged('visibility');
    window.addEventListener('focus', focus);
    window.addEventListener('blur', blur);
    document.addEventListener('visibilitychange', visibility);
    store.attentionChanged('blur');
    return () => {
      window.removeEventListener('focus', focus);
      window.removeEventListener('blur', blur);
      document.removeEventListener('visibilitychange', visibility);
    };
  }, [store]);

  const snapshot = useSyncExternalStore(store.subscribe, store.getSnapshot);
  const readSync = useReadSync(store, snapshot, {
    agentId: agent?.id ?? '',
    onRoute: location.pathname === '/workbench',
    dismissNotices: dismissConversationNotices,
    errorToast: (text) => void message.error(text),
  });
  return { store, messageStore, readSync, snapshot, agent, presence, search: location.search };
}
