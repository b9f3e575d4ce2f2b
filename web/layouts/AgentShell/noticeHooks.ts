import { useEffect, useRef } from 'react';
import { useNavigate } from 'react-router-dom';
import { workbenchConversationPath } from '../../core/notificationScope';
import { agentTakesNotices, type AgentProfile } from '../../core/api/agentProfile';
import { agentSocket } from '../../core/realtime/agentSocket';
import { realtimeEvents } from '../../core/realtime/dispatcher';
import { getDesktopBridge, logFrontendDiagnostic } from '../../desktop';
import {
  canShellRaiseNotices,
  dismissConversationNotices,
  installAudioUnlock,
  notifyConversationEvent,
  notifyIncomingMessage,
} from '../../notify';
import { listenForNotificationOpens } from './notificationOpens';
import { createSeenNoticeKeys, listenForRealtimeNotices } from './realtimeNotices';
import { createReconnectSummary } from './reconnectSummary';

const notices = { canShellRaiseNotices, notifyIncomingMessage, notifyConversationEvent, dismissConversationNotices };

export interface ShellNoticeInputs {
  signedIn: boolean;
  agent: AgentProfile | null;
  scope: string;
  connected: boolean;
  /** The presence store's newest unread count from the server, read when the connection is lost. */
  unreadCountHeard(): number;
  pathname: string;
  refresh(options: { force: boolean }): Promise<{ data?: unknown }>;
}

/**
 * The layout's share of notices: realtime events while no workbench raises them, the reconnect
 * summary, toast clicks of the current scope, and the page audio's unlock.
 */
export function useShellNotices(inputs: ShellNoticeInputs) {
  // The router's navigate changes with the location; the listeners live longer than that.
  const navigateNow = useNavigate();
  const navigateRef = useRef(navigateNow);
  navigateRef.current = navigateNow;
  const navigate = useRef((path: string) => navigateRef.current(path)).current;
  const latest = useRef(inputs);
  latest.current = inputs;
  const seen = useRef(createSeenNoticeKeys()).current;
  const { signedIn, agent, scope, connected } = inputs;
  const listening = signedIn && agentTakesNotices(agent);

  useEffect(() => installAudioUnlock(), []);

  useEffect(() => {
    if (!listening) return undefined;
    return listenForRealtimeNotices(
      realtimeEvents(agentSocket),
      {
        notices,
        agentId: agent?.id ?? '',
        scope,
        openConversation: (id) => {
          dismissConversationNotices(id);
          navigate(workbenchConversationPath(id));
          window.focus();
        },
        now: () => Date.now(),
      },
      seen,
    );
    // The installation follows the agent's id, merchant, status and realtime flag, and the scope.
  }, [listening, agent?.id, agent?.merchantId, agent?.status, agent?.realtimeDisabled, scope, navigate, seen]);

  const reconnect = useRef(
    createReconnectSummary({
      unreadCount: () => latest.current.unreadCountHeard(),
      refresh: () => latest.current.refresh({ force: true }),
      takesNotices: () => agentTakesNotices(latest.current.agent),
      scope: () => latest.current.scope,
      notify: (request) => notifyIncomingMessage({ ...request, onClick: () => navigate('/workbench?tab=mine') }),
      now: () => Date.now(),
    }),
  ).current;
  useEffect(() => reconnect(signedIn, connected), [reconnect, signedIn, connected, agent?.id, agent?.merchantId]);

  useEffect(() => {
    if (!signedIn || !scope) return undefined;
    return listenForNotificationOpens(scope, {
      getBridge: getDesktopBridge,
      pathname: () => latest.current.pathname,
      navigate,
      dismiss: dismissConversationNotices,
      focusWindow: () => window.focus(),
      logDiagnostic: logFrontendDiagnostic,
    });
  }, [signedIn, scope, navigate]);
}
