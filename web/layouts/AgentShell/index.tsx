import { App as AntApp, ConfigProvider } from 'antd';
import { useLocation, useNavigate, useOutlet } from 'react-router-dom';
import type { AgentProfile } from '../../core/api/agentProfile';
import { buildNotificationScope } from '../../core/notificationScope';
import { useStore, useStoreSelector } from '../../core/stores';
import { isOwnerFeatureEnabled } from '../../core/access';
import type { AgentStatus } from '../../core/tables/statusTables';
import { CHINESE_TEXTS } from '../../core/widgets/chineseTexts';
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

export interface AgentShellProps {
  /** The page table, read by the rail and the page area. */
  pages: readonly ShellPage[];
}

/** The shell itself follows the connection and the badges; the live figures are the top bar's. */
function useShellPresence() {
  return {
    refreshPresence: useStoreSelector('presence', (presence) => presence.refresh),
    connected: useStoreSelector('presence', (presence) => presence.connected),
    badges: useStoreSelector('presence', (presence) => presence.badges),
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
  const { refreshPresence, connected, badges, unreadCountHeard } = useShellPresence();
  const appearance = useStore('appearance');
  const location = useLocation();
  const routerNavigate = useNavigate();
  const outlet = useOutlet();

  const { agent, token } = session;
  const signedIn = session.isLogged && agent !== null;
  const scope = signedIn ? notificationScopeOf(agent, token) : '';
  const { pathname, search } = location;
  const visiblePages = signedIn ? pagesFor(pages, agent) : [];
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

  const theme = appearance.currentStyle.antdTheme;
  if (!signedIn) {
    return (
      <ConfigProvider {...CHINESE_TEXTS} theme={theme} button={BUTTONS}>
        <SessionFallback onLogin={() => goToLogin(routerNavigate)} />
      </ConfigProvider>
    );
  }

  const navigate = (path: string) => {
    logFrontendDiagnostic('frontend.module_navigate', { from: pathname, to: path, hasOutlet });
    routerNavigate(path);
  };

  const owner = isOwnerFeatureEnabled(agent);
  const profileMenu = (variant: 'rail' | 'topbar') => (
    <AgentProfileMenu
      variant={variant}
      agent={agent}
      session={session}
      changing={status.changing}
      onChange={status.change}
      onLogout={confirmSignOut}
    />
  );

  return (
    <ConfigProvider {...CHINESE_TEXTS} theme={theme} button={BUTTONS}>
      {/* Pages' App.useApp() toasts and dialogs take the shell's theme from here. */}
      <AntApp component={false}>
        <div className={shellClasses(layout)} data-nimbrel-drag-region="">
          <NavRail
            pathname={pathname}
            pages={visiblePages}
            badges={badges}
            appearance={appearance}
            profileMenu={layout.titleBar ? profileMenu('rail') : undefined}
            backOffice={owner ? backOffice : undefined}
            navigate={navigate}
            onLogout={confirmSignOut}
          />
          <div className={styles.shellColumn} data-nimbrel-drag-region="">
            <LiveTopBar
              titleBarLayout={layout.titleBar}
              agentId={agent.id}
              systemMessageCount={systemMessageCount}
              onBell={openSystemMessages}
              onVendorSupport={owner ? openVendorSupport : undefined}
              downloadUrl={isDesktopShell ? undefined : desktopDownloadUrl() || undefined}
              profileMenu={layout.titleBar ? undefined : profileMenu('topbar')}
            />
            <main className={styles.shellPageArea}>
              <PageArea
                pathname={pathname}
                page={hasOutlet ? outlet : null}
                onOpenWorkbench={() => routerNavigate('/workbench', { replace: true })}
              />
            </main>
          </div>
          {modalHolder}
        </div>
      </AntApp>
    </ConfigProvider>
  );
}
