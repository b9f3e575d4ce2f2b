import { App as AntApp, ConfigProvider } from 'antd';
import { useMemo } from 'react';
import { useLocation, useNavigate, useOutlet } from 'react-router-dom';
import type { AgentProfile } from '../../core/api/agentProfile';
import { buildNotificationScope } from '../../core/notificationScope';
import { useStore, useStoreSelector } from '../../core/stores';
import { isOwnerFeatureEnabled } from '../../core/access';
import type { AgentStatus } from '../../core/tables/statusTables';
import { CHINESE_TEXTS } from '../../core/widgets/chineseTexts';
import { useStableHandlers } from '../../core/widgets/useStableHandlers';
import { isDesktopShell, logFrontendDiagnostic } from '../../desktop';
import { desktopDownloadUrl } from './deploymentSettings';
import { NavRail } from './NavRail';
import { useShellNotices } from './noticeHooks';
import { PageArea } from './PageArea';
import { SessionFallback } from './SessionFallback';
import { pageAreaState, pagesFor, type ShellPage } from './shellPages';
import {
  goToLogin,
  useBackOfficeEntry,
  useEmptyOutletWatchdog,
  usePresenceRefreshOnConversations,
  useSignInGuard,
  useStatusChange,
  useSystemMessageCount,
  useTitleBarLayout,
} from './shellHooks';
import { LiveTopBar } from './LiveTopBar';
import { AgentProfileMenu, useShellActions } from './shellActions';
import '../../core/widgets/widgets.css';
import styles from './AgentShell.module.css';

// The texts stand as written: no blank between two Chinese characters.
const BUTTONS = { autoInsertSpace: false };
// The desktop program is what it offers.
const DOWNLOAD_URL = isDesktopShell ? undefined : desktopDownloadUrl() || undefined;

export interface AgentShellProps {
  /** The page table, read by the rail and the page area. */
  pages: readonly ShellPage[];
}

/** The shell itself follows the connection; the badges are the rail's, the live figures the top bar's. */
function useShellPresence() {
  return {
    refreshPresence: useStoreSelector('presence', (presence) => presence.refresh),
    connected: useStoreSelector('presence', (presence) => presence.connected),
    unreadCountHeard: useStoreSelector('presence', (presence) => presence.unreadCountHeard),
  };
}

const notificationScopeOf = (agent: AgentProfile, token: string | null | undefined) =>
  buildNotificationScope({
    merchantId: agent.merchantId,
    agentId: agent.id,
    sessionId: agent.sessionId,
    authToken: token ?? '',
  });

function shellClasses(layout: { titleBar: boolean; windowButtons: boolean }): string {
  return [
    styles.agentShell,
    layout.titleBar ? styles.shellTitleBarLayout : 'shellSideLayout',
    layout.windowButtons && 'shellWindowButtons',
  ]
    .filter(Boolean)
    .join(' ');
}

/** The frame of every signed-in page, and the sign-in guard of all of them. */
export default function AgentShell({ pages }: AgentShellProps) {
  const session = useStore('session');
  const { refreshPresence, connected, unreadCountHeard } = useShellPresence();
  const appearance = useStore('appearance');
  const location = useLocation();
  const routerNavigate = useNavigate();
  const outlet = useOutlet();

  const { agent, token } = session;
  const signedIn = session.isLogged && agent !== null;
  const scope = signedIn ? notificationScopeOf(agent, token) : '';
  const { pathname, search } = location;
  const visiblePages = useMemo(() => (signedIn ? pagesFor(pages, agent) : []), [signedIn, pages, agent]);
  const areaState = pageAreaState(visiblePages, pathname);
  // The root's redirect renders in the outlet.
  const hasOutlet = outlet !== null && areaState !== 'empty';

  const { takeScope } = useSignInGuard(signedIn, scope);
  const layout = useTitleBarLayout();
  const [systemMessageCount, setSystemMessageCount] = useSystemMessageCount(signedIn ? token : null);
  usePresenceRefreshOnConversations(signedIn, refreshPresence);
  useShellNotices({
    signedIn,
    agent,
    scope,
    connected,
    unreadCountHeard,
    pathname,
    refresh: refreshPresence,
  });
  useEmptyOutletWatchdog(signedIn && !hasOutlet, pathname, search);
  const status = useStatusChange((next: AgentStatus) => session.setStatus(next));
  const backOffice = useBackOfficeEntry(session, scope);
  const { modalHolder, confirmSignOut, openSystemMessages, openVendorSupport } = useShellActions({
    session,
    pathname,
    routerNavigate,
    takeScope,
    clearSystemMessageCount: () => setSystemMessageCount(0),
  });
  // The shell draws again at every change of the address (a switch of conversation changes its
  // query): the rail, the top bar and the page area get handlers and parts that keep their identity,
  // so that they draw only for what they show.
  const handlers = useStableHandlers({
    navigate: (path: string) => {
      logFrontendDiagnostic('frontend.module_navigate', { from: pathname, to: path, hasOutlet });
      routerNavigate(path);
    },
    openWorkbench: () => routerNavigate('/workbench', { replace: true }),
    confirmSignOut,
    openSystemMessages,
    openVendorSupport,
    openBackOffice: backOffice.open,
    changeStatus: status.change,
  });
  const owner = signedIn && isOwnerFeatureEnabled(agent);
  const railBackOffice = useMemo(
    () => (owner ? { opening: backOffice.opening, open: handlers.openBackOffice } : undefined),
    [owner, backOffice.opening, handlers],
  );
  const profileMenu = useMemo(
    () =>
      agent && (
        <AgentProfileMenu
          variant={layout.titleBar ? 'rail' : 'topbar'}
          agent={agent}
          session={session}
          changing={status.changing}
          onChange={handlers.changeStatus}
          onLogout={handlers.confirmSignOut}
        />
      ),
    [agent, session, status.changing, layout.titleBar, handlers],
  );

  const theme = appearance.currentStyle.antdTheme;
  if (!signedIn) {
    return (
      <ConfigProvider {...CHINESE_TEXTS} theme={theme} button={BUTTONS}>
        <SessionFallback onLogin={() => goToLogin(routerNavigate)} />
      </ConfigProvider>
    );
  }

  return (
    <ConfigProvider {...CHINESE_TEXTS} theme={theme} button={BUTTONS}>
      {/* Pages' App.useApp() toasts and dialogs take the shell's theme from here. */}
      <AntApp component={false}>
        <div className={shellClasses(layout)} data-nimbrel-drag-region="">
          <NavRail
            pathname={pathname}
            pages={visiblePages}
            appearance={appearance}
            profileMenu={layout.titleBar ? profileMenu : undefined}
            backOffice={railBackOffice}
            navigate={handlers.navigate}
            onLogout={handlers.confirmSignOut}
          />
          <div className={styles.shellColumn} data-nimbrel-drag-region="">
            <LiveTopBar
              titleBarLayout={layout.titleBar}
              agentId={agent.id}
              systemMessageCount={systemMessageCount}
              onBell={handlers.openSystemMessages}
              onVendorSupport={owner ? handlers.openVendorSupport : undefined}
              downloadUrl={DOWNLOAD_URL}
              profileMenu={layout.titleBar ? undefined : profileMenu}
            />
            <main className={styles.shellPageArea}>
              <PageArea pathname={pathname} hasPage={hasOutlet} onOpenWorkbench={handlers.openWorkbench} />
            </main>
          </div>
          {modalHolder}
        </div>
      </AntApp>
    </ConfigProvider>
  );
}
