import { message, Modal } from 'antd';
import type { NavigateFunction } from 'react-router-dom';
import { isOwnerFeatureEnabled } from '../../core/access';
import type { AgentProfile } from '../../core/api/agentProfile';
import { isAgentStatus, type SessionSnapshot } from '../../core/session';
import type { AgentStatus } from '../../core/tables/statusTables';
import { failureMessage } from '../../core/widgets/failureMessage';
import { clearScopeNotices } from './noticeCleanup';
import { ProfileMenu } from './ProfileMenu';
import { goToLogin } from './shellHooks';
import { OPEN_SUPPORT_INBOX_EVENT, SUPPORT_INBOX_PATH } from './vendorSupport';

const SYSTEM_INBOX_PATH = '/workbench?tab=mine&systemInbox=system%3Amessages&openSystemInbox=1';

export interface ShellActionInputs {
  session: SessionSnapshot;
  pathname: string;
  routerNavigate: NavigateFunction;
  /** The scope whose notices a sign-out clears; taking it keeps the guard from clearing it again. */
  takeScope(): string;
  clearSystemMessageCount(): void;
}

/** What the shell's own entries do: sign out after a confirmation, open the system and support inboxes. */
export function useShellActions({
  session,
  pathname,
  routerNavigate,
  takeScope,
  clearSystemMessageCount,
}: ShellActionInputs) {
  const [modal, modalHolder] = Modal.useModal();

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
    clearSystemMessageCount();
    if (pathname === '/workbench') window.dispatchEvent(new Event('ondaro:open-system-messages'));
    else routerNavigate(SYSTEM_INBOX_PATH);
  };

  const openVendorSupport = () => {
    if (!isOwnerFeatureEnabled(session.agent)) return;
    if (pathname === '/workbench') window.dispatchEvent(new Event(OPEN_SUPPORT_INBOX_EVENT));
    else routerNavigate(SUPPORT_INBOX_PATH);
  };

  return { modalHolder, confirmSignOut, openSystemMessages, openVendorSupport };
}

export interface AgentProfileMenuProps {
  variant: 'rail' | 'topbar';
  agent: AgentProfile;
  session: SessionSnapshot;
  changing: boolean;
  onChange: (status: AgentStatus) => void;
  onLogout: () => void;
}

/** The profile menu of the signed-in agent, its mobile-notify switch saved through the session. */
export function AgentProfileMenu({ variant, agent, session, changing, onChange, onLogout }: AgentProfileMenuProps) {
  return (
    <ProfileMenu
      variant={variant}
      name={agent.name}
      avatar={agent.avatar}
      status={isAgentStatus(agent.status) ? agent.status : 'offline'}
      device={agent.device}
      loading={changing}
      mobilePushWithDesktop={agent.mobilePushWithDesktop === true}
      mobilePushSaving={session.mobilePushSaving}
      onMobilePushChange={(value) => {
        session.setMobilePushWithDesktop(value).catch((error: unknown) => {
          void message.error(failureMessage(error, '手机通知设置保存失败'));
        });
      }}
      onChange={onChange}
      onLogout={onLogout}
    />
  );
}
