import { App as AntApp, ConfigProvider, message, Modal } from 'antd';
import { useLocation, useNavigate, useOutlet } from 'react-router-dom';
import { buildNotificationScope } from '../../core/notificationScope';
import { isAgentStatus } from '../../core/session';
import { useStore, useStoreSelector } from '../../core/stores';
import { isOwnerFeatureEnabled } from '../../core/access';
import type { AgentStatus } from '../../core/tables/statusTables';
import { CHINESE_TEXTS } from '../../core/widgets/chineseTexts';
import { failureMessage } from '../../core/widgets/failureMessage';
import { isDesktopShell, logFrontendDiagnostic } from '../../desktop';
import { desktopDownloadUrl } from './deploymentSettings';
import { NavRail } from './NavRail';
import { clearScopeNotices } from './noticeCleanup';
import { useShellNotices } from './noticeHooks';
import { PageArea } from './PageArea';
import { ProfileMenu } from './ProfileMenu';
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
import { OPEN_SUPPORT_INBOX_EVENT, SUPPORT_INBOX_PATH } from './vendorSupport';
import '../../core/widgets/widgets.css';
import styles from './AgentShell.module.css';

// The texts stand as written: no blank between two Chinese characters.
const BUTTONS = { autoInsertSpace: false };
const SYSTEM_INBOX_PATH = '/workbench?tab=mine&systemInbox=system%3Amessages&openSystemInbox=1';

export interface AgentShellProps {
  /** The page table, read by the rail and the page area. */
  pages: readonly ShellPage[];
}

/** The frame of every signed-in page, and the sign-in guard of all of them. */
export default function AgentShell({ pages }: AgentShellProps) {
  const session = useStore('session');
  // The shell itself follows the connection and the badges; the live figures are the top bar's.
  const refreshPresence = useStoreSelector('presence', (presence) => presence.refresh);
  const connected = useStoreSelector('presence', (presence) => presence.connected);
  const badges = useStoreSelector('presence', (presence) => presence.badges);
  const unreadCountHeard = useStoreSelector('presence', (presence) => presence.unreadCountHeard);
  const appearance = useStore('appearance');
  const location = useLocation();
  const routerNavigate = useNavigate();
  const outlet = useOutlet();
  const [modal, modalHolder] = Modal.useModal();

  const { agent, token } = session;
  const signedIn = session.isLogged && agent !== null;
  const scope = signedIn
    ? buildNotificationScope({
        merchantId: agent.merchantId,
        agentId: agent.id,
        sessionId: agent.sessionId,
        authToken: token ?? '',
      })
    : '';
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

  const confirmSignOut = () => {
    void modal.confirm({
      title: '确认退出登录？',
      content: '退出后将断开当前客服工作台，需要重新登录后继续接待。',
      okText: '退出登录',
      okButtonProps: { danger: true },
      cancelText: '取消',
      centered: true,
      onOk: async () => {
        await clearScopeNotices(takeScope());
        session.logout();
        goToLogin(routerNavigate);
      },
    });
  };

  const openSystemMessages = () => {
    setSystemMessageCount(0);
    if (pathname === '/workbench') window.dispatchEvent(new Event('ondaro:open-system-messages'));
    else routerNavigate(SYSTEM_INBOX_PATH);
  };

  const owner = isOwnerFeatureEnabled(agent);
  const openVendorSupport = () => {
    if (!isOwnerFeatureEnabled(session.agent)) return;
    if (pathname === '/workbench') window.dispatchEvent(new Event(OPEN_SUPPORT_INBOX_EVENT));
    else routerNavigate(SUPPORT_INBOX_PATH);
  };

  const profileMenu = (variant: 'rail' | 'topbar') => (
    <ProfileMenu
      variant={variant}
      name={agent.name}
      avatar={agent.avatar}
      status={isAgentStatus(agent.status) ? agent.status : 'offline'}
      device={agent.device}
      loading={status.changing}
      mobilePushWithDesktop={agent.mobilePushWithDesktop === true}
      mobilePushSaving={session.mobilePushSaving}
      onMobilePushChange={(value) => {
        session.setMobilePushWithDesktop(value).catch((error: unknown) => {
          void message.error(failureMessage(error, '手机通知设置保存失败'));
        });
      }}
      onChange={status.change}
      onLogout={confirmSignOut}
    />
  );

  const rootClasses = [
    styles.agentShell,
    layout.titleBar ? styles.shellTitleBarLayout : 'shellSideLayout',
    layout.windowButtons && 'shellWindowButtons',
  ]
    .filter(Boolean)
    .join(' ');

  return (
    <ConfigProvider {...CHINESE_TEXTS} theme={theme} button={BUTTONS}>
      {/* Pages' App.useApp() toasts and dialogs take the shell's theme from here. */}
      <AntApp component={false}>
        <div className={rootClasses} data-nimbrel-drag-region="">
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
