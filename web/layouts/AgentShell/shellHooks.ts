import { message } from 'antd';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useNavigate, type NavigateFunction } from 'react-router-dom';
import { ApiClient } from '../../core/api/client';
import { getAuthToken } from '../../core/session/localSession';
import type { AgentPresence } from '../../core/presence';
import { agentSocket } from '../../core/realtime/agentSocket';
import { realtimeEvents } from '../../core/realtime/dispatcher';
import { RealtimeEvent } from '../../core/realtime/events';
import { isOwnerFeatureEnabled } from '../../core/access';
import type { AgentStatus } from '../../core/tables/statusTables';
import { openExternal } from '../../core/text/openExternal';
import { failureMessage } from '../../core/widgets/failureMessage';
import { drawsOwnTitleBar, getDesktopBridge, isDesktopShell, logFrontendDiagnostic } from '../../desktop';
import type { SessionSnapshot } from '../../core/session';
import { openBackOffice } from './backOffice';
import { backOfficeBaseUrl } from './deploymentSettings';
import { clearScopeNotices } from './noticeCleanup';

/** Replaces the entry with "/login" and makes sure the address says so. */
export function goToLogin(navigate: NavigateFunction): void {
  navigate('/login', { replace: true });
  if (window.location.hash !== '#/login') window.location.hash = '#/login';
}

/**
 * The sign-in guard: whenever the agent is not signed in, the notices of the last scope are
 * cleared (without waiting) and the page goes to the login route.
 */
export function useSignInGuard(signedIn: boolean, scope: string) {
  const navigate = useNavigate();
  const lastScope = useRef('');
  useEffect(() => {
    if (scope) lastScope.current = scope;
  }, [scope]);
  useEffect(() => {
    if (signedIn) return;
    const previous = lastScope.current;
    lastScope.current = '';
    // The login page need not wait for the clearing, which keeps its own failures.
    void clearScopeNotices(previous);
    goToLogin(navigate);
  }, [signedIn, navigate]);
  /** The scope a confirmed sign-out clears; both are forgotten. */
  const takeScope = useCallback(() => {
    const taken = scope || lastScope.current;
    lastScope.current = '';
    return taken;
  }, [scope]);
  return { takeScope };
}

function initialTitleBarLayout(): boolean {
  if (!isDesktopShell) return true;
  const platform = document.documentElement.getAttribute('data-desktop-platform');
  return platform === 'windows' || platform === 'linux';
}

/**
 * Whether the page draws the title-bar area (browser, and the desktops whose window is
 * frameless) and whether the window's own buttons need room at the top right.
 */
export function useTitleBarLayout() {
  const [layout, setLayout] = useState(() => {
    const titleBar = initialTitleBarLayout();
    return { titleBar, windowButtons: isDesktopShell && titleBar };
  });
  useEffect(() => {
    let live = true;
    // The bridge never rejects.
    void getDesktopBridge().then((bridge) => {
      if (!live || !bridge.isDesktop) return;
      const own = drawsOwnTitleBar(bridge.platform);
      setLayout({ titleBar: own, windowButtons: own });
    });
    return () => {
      live = false;
    };
  }, []);
  return layout;
}

const countOf = (value: unknown) =>
  typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.floor(value) : 0;

/** The unread system messages, read once at the start of each sign-in; 0 while signed out. */
export function useSystemMessageCount(token: string | null) {
  const [count, setCount] = useState(0);
  useEffect(() => {
    setCount(0);
    if (!token) return;
    let live = true;
    ApiClient.listSystemMessages({ limit: 1, status: 'unread' }).then(
      (reply) => {
        if (live && getAuthToken() === token) setCount(countOf(reply.data?.unreadCount));
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [token]);
  return [count, setCount] as const;
}

const CONVERSATION_EVENTS = [
  RealtimeEvent.conversationAssigned,
  RealtimeEvent.conversationClaimed,
  RealtimeEvent.conversationClosed,
  RealtimeEvent.conversationTransfer,
] as const;
const PRESENCE_REFRESH_DELAY_MS = 150;

/** A burst of conversation events costs one forced presence refresh, 150 ms after the last. */
export function usePresenceRefreshOnConversations(
  signedIn: boolean,
  refresh: (options: { force: boolean }) => Promise<unknown>,
) {
  const latestRefresh = useRef(refresh);
  latestRefresh.current = refresh;
  useEffect(() => {
    if (!signedIn) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const schedule = () => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        latestRefresh.current({ force: true }).catch(() => undefined);
      }, PRESENCE_REFRESH_DELAY_MS);
    };
    const events = realtimeEvents(agentSocket);
    const removers = CONVERSATION_EVENTS.map((name) => events.on(name, schedule));
    return () => {
      clearTimeout(timer);
      for (const remove of removers) remove();
    };
  }, [signedIn]);
}

export const EMPTY_OUTLET_DELAY_MS = 1200;

/** A page that does not render in time leads back to the workbench (on the workbench, only the record). */
export function useEmptyOutletWatchdog(active: boolean, pathname: string, search: string) {
  const navigate = useNavigate();
  useEffect(() => {
    if (!active) return;
    const timer = setTimeout(() => {
      logFrontendDiagnostic('frontend.empty_route_outlet', { pathname, search, hash: window.location.hash });
      if (pathname !== '/workbench') navigate('/workbench', { replace: true });
    }, EMPTY_OUTLET_DELAY_MS);
    return () => clearTimeout(timer);
  }, [active, pathname, search, navigate]);
}

/** One status change at a time; failures shown as a toast. */
export function useStatusChange(setStatus: (status: AgentStatus) => Promise<void>) {
  const [changing, setChanging] = useState(false);
  const running = useRef(false);
  const change = (status: AgentStatus) => {
    if (running.current) return;
    running.current = true;
    setChanging(true);
    setStatus(status)
      .catch((error: unknown) => {
        void message.error(failureMessage(error, '客服状态更新失败'));
      })
      .finally(() => {
        running.current = false;
        setChanging(false);
      });
  };
  return { changing, change };
}

/** The active conversations of the agent's own presence entry; 0 without one. */
export function ownActiveConversations(agents: AgentPresence[], agentId: string | undefined): number {
  const own = agents.find(
    (entry) => entry.id !== undefined && entry.id !== null && String(entry.id) === String(agentId),
  );
  const active = (own as { active?: unknown } | undefined)?.active;
  return typeof active === 'number' && Number.isFinite(active) && active >= 0 ? active : 0;
}

/** The back-office button: single-flight, and every late step checks that the same sign-in still wants it. */
export function useBackOfficeEntry(session: SessionSnapshot, scope: string) {
  const [opening, setOpening] = useState(false);
  const running = useRef(false);
  const latest = useRef({ session, scope });
  latest.current = { session, scope };

  const open = () => {
    const { session: current } = latest.current;
    if (!isOwnerFeatureEnabled(current.agent) || !current.token || running.current) return;
    const captured = { scope: latest.current.scope, token: getAuthToken() };
    if (!captured.scope || !captured.token || captured.token !== current.token) return;
    running.current = true;
    setOpening(true);
    // The opening shows its own failure; the button is freed once it ends.
    void openBackOffice(captured, {
      inBrowser: !isDesktopShell,
      baseUrl: backOfficeBaseUrl(),
      current: () => ({
        scope: latest.current.scope,
        token: getAuthToken(),
        owner: isOwnerFeatureEnabled(latest.current.session.agent),
      }),
      createTicket: () => ApiClient.createMerchantAdminLoginTicket(),
      openBlank: () => window.open('about:blank', '_blank'),
      openExternal,
      warn: (text) => void message.warning(text),
      fail: (text) => void message.error(text),
    }).finally(() => {
      running.current = false;
      setOpening(false);
    });
  };
  return { opening, open };
}
