import { MobileOutlined } from '@ant-design/icons';
import { Dropdown, type MenuProps } from 'antd';
import { useState } from 'react';
import { AgentStatusMeta, type AgentStatus } from '../../core/tables/statusTables';
import { UserAvatar } from '../../core/widgets/UserAvatar';
import { profileMenuItems, STATUSES } from './profileMenuItems';
import styles from './ProfileMenu.module.css';

export interface ProfileMenuProps {
  name?: string;
  avatar?: string;
  status: AgentStatus;
  device?: 'desktop' | 'mobile';
  variant?: 'topbar' | 'rail';
  loading?: boolean;
  mobilePushWithDesktop?: boolean;
  mobilePushSaving?: boolean;
  onMobilePushChange?: (value: boolean) => void;
  onChange: (status: AgentStatus) => void;
  onLogout: () => void;
}

function AvatarWithDot({ name, avatar, color }: { name: string; avatar?: string; color: string }) {
  return (
    <span className={styles.profileAvatar}>
      <UserAvatar size={28} shape="square" src={avatar} name={name} />
      <span className={styles.profileStatusDot} style={{ background: color }} />
    </span>
  );
}

interface ProfileTriggerLabelProps {
  rail: boolean;
  displayName: string;
  avatar?: string;
  status: AgentStatus;
  device: 'desktop' | 'mobile';
}

/** What the menu's button shows: the agent's avatar and status, with the name beside it. */
function ProfileTriggerLabel({ rail, displayName, avatar, status, device }: ProfileTriggerLabelProps) {
  const meta = AgentStatusMeta[status] ?? AgentStatusMeta.offline;
  return (
    <>
      <AvatarWithDot name={displayName} avatar={avatar} color={meta.color} />
      {rail ? (
        <span className={styles.profileRailName}>{displayName}</span>
      ) : (
        <>
          <span className={styles.profileTopbarText}>
            <span className={styles.profileTopbarName} title={displayName}>
              {displayName}
            </span>
            <span className={styles.profileTopbarStatus} style={{ color: meta.color }}>
              {meta.text}
            </span>
          </span>
          {device === 'mobile' ? <MobileOutlined className="profileTopbarDevice" /> : null}
        </>
      )}
    </>
  );
}

/** The agent's own entry: status, mobile notifications, version and sign-out. */
export function ProfileMenu({
  name,
  avatar,
  status,
  device = 'desktop',
  variant = 'topbar',
  loading = false,
  mobilePushWithDesktop = false,
  mobilePushSaving = false,
  onMobilePushChange,
  onChange,
  onLogout,
}: ProfileMenuProps) {
  const [open, setOpen] = useState(false);
  const displayName = name?.trim() || '客服';
  const items = profileMenuItems({
    displayName,
    status,
    loading,
    mobilePushWithDesktop,
    mobilePushSaving,
    mobilePushChangeable: onMobilePushChange !== undefined,
  });

  const onClick: MenuProps['onClick'] = ({ key }) => {
    if (loading) return;
    if (key === 'mobile-notify') {
      if (!mobilePushSaving) onMobilePushChange?.(!mobilePushWithDesktop);
      return;
    }
    if (key === 'logout') {
      setOpen(false);
      onLogout();
      return;
    }
    if ((STATUSES as string[]).includes(key)) {
      setOpen(false);
      if (key !== status) onChange(key as AgentStatus);
    }
  };

  const rail = variant === 'rail';
  return (
    <Dropdown
      open={open}
      onOpenChange={(next, info) => {
        // Items close the menu only through their own choices.
        if (info.source !== 'trigger' || (next && loading)) return;
        setOpen(next);
      }}
      trigger={['click']}
      placement={rail ? 'bottomLeft' : 'bottomRight'}
      align={rail ? { offset: [52, -44] } : undefined}
      menu={{ items, onClick, selectable: false }}
      overlayClassName={styles.profileMenuOverlay}
    >
      {/* The dropdown hands its own props to this very element: it stays a plain button. */}
      <button
        type="button"
        className={
          rail ? `${styles.profileTrigger} ${styles.profileTriggerRail}` : 'profileTrigger profileTriggerTopbar'
        }
        aria-label={rail ? `客服账号：${displayName}` : undefined}
        aria-busy={loading || undefined}
        disabled={loading && !open}
      >
        <ProfileTriggerLabel rail={rail} displayName={displayName} avatar={avatar} status={status} device={device} />
      </button>
    </Dropdown>
  );
}
