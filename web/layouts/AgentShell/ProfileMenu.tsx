import { CheckOutlined, MobileOutlined } from '@ant-design/icons';
import { Dropdown, Switch, type MenuProps } from 'antd';
import { useState } from 'react';
import { version } from '../../package.json';
import { AgentStatusMeta, type AgentStatus } from '../../core/tables/statusTables';
import { UserAvatar } from '../../core/widgets/UserAvatar';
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

const STATUSES: AgentStatus[] = ['online', 'busy', 'away', 'offline'];

function AvatarWithDot({ name, avatar, color }: { name: string; avatar?: string; color: string }) {
  return (
    <span className={styles.profileAvatar}>
      <UserAvatar size={28} shape="square" src={avatar} name={name} />
      <span className={styles.profileStatusDot} style={{ background: color }} />
    </span>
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
  const meta = AgentStatusMeta[status] ?? AgentStatusMeta.offline;

  const items: MenuProps['items'] = [
    {
      key: 'head',
      disabled: true,
      className: styles.profileMenuInfo,
      label: (
        <div className={styles.profileMenuHead}>
          <div className="profileMenuName copyableText" title={displayName}>
            {displayName}
          </div>
          <div className={styles.profileMenuStatusText}>{meta.text}</div>
        </div>
      ),
    },
    { type: 'divider' },
    ...STATUSES.map((key) => ({
      key,
      disabled: loading,
      label: (
        <span className={styles.profileMenuStatus}>
          <span className={styles.profileMenuDot} style={{ background: AgentStatusMeta[key].color }} />
          <span className={styles.profileMenuStatusLabel}>{AgentStatusMeta[key].text}</span>
          {key === status ? <CheckOutlined className={styles.profileMenuCheck} /> : null}
        </span>
      ),
    })),
    {
      key: 'mobile-notify',
      disabled: !onMobilePushChange,
      label: (
        <span className={styles.profileMenuMobile}>
          <MobileOutlined className={styles.profileMenuMobileIcon} />
          <span className={styles.profileMenuMobileText}>
            <span>手机通知</span>
            <span className={styles.profileMenuMobileHint}>电脑在线时，手机也接收通知</span>
          </span>
          <Switch
            size="small"
            checked={mobilePushWithDesktop}
            loading={mobilePushSaving}
            disabled={loading || mobilePushSaving || !onMobilePushChange}
            tabIndex={-1}
            aria-label="手机通知"
            aria-busy={mobilePushSaving || undefined}
            className={styles.profileMenuSwitch}
          />
        </span>
      ),
    },
    { type: 'divider' },
    {
      key: 'version',
      disabled: true,
      className: styles.profileMenuInfo,
      label: (
        <span className={styles.profileMenuVersion}>
          <span>当前版本</span>
          <span className={styles.profileMenuVersionNumber}>v{version}</span>
        </span>
      ),
    },
    { type: 'divider' },
    {
      key: 'logout',
      disabled: loading,
      label: <span className={styles.profileMenuLogout}>退出登录</span>,
    },
  ];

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
      <button
        type="button"
        className={
          rail ? `${styles.profileTrigger} ${styles.profileTriggerRail}` : 'profileTrigger profileTriggerTopbar'
        }
        aria-label={rail ? `客服账号：${displayName}` : undefined}
        aria-busy={loading || undefined}
        disabled={loading && !open}
      >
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
      </button>
    </Dropdown>
  );
}
