import { CheckOutlined, MobileOutlined } from '@ant-design/icons';
import { Switch, type MenuProps } from 'antd';
import { version } from '../../package.json';
import { AgentStatusMeta, type AgentStatus } from '../../core/tables/statusTables';
import styles from './ProfileMenu.module.css';

type MenuItem = NonNullable<MenuProps['items']>[number];

export const STATUSES: AgentStatus[] = ['online', 'busy', 'away', 'offline'];

export interface ProfileMenuState {
  displayName: string;
  status: AgentStatus;
  loading: boolean;
  mobilePushWithDesktop: boolean;
  mobilePushSaving: boolean;
  /** False: the flag cannot be changed here. */
  mobilePushChangeable: boolean;
}

function headItem({ displayName, status }: ProfileMenuState): MenuItem {
  const meta = AgentStatusMeta[status] ?? AgentStatusMeta.offline;
  return {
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
  };
}

function statusItem(key: AgentStatus, { status, loading }: ProfileMenuState): MenuItem {
  return {
    key,
    disabled: loading,
    label: (
      <span className={styles.profileMenuStatus}>
        <span className={styles.profileMenuDot} style={{ background: AgentStatusMeta[key].color }} />
        <span className={styles.profileMenuStatusLabel}>{AgentStatusMeta[key].text}</span>
        {key === status ? <CheckOutlined className={styles.profileMenuCheck} /> : null}
      </span>
    ),
  };
}

function mobileNotifyItem(state: ProfileMenuState): MenuItem {
  const { loading, mobilePushWithDesktop, mobilePushSaving, mobilePushChangeable } = state;
  return {
    key: 'mobile-notify',
    disabled: !mobilePushChangeable,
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
          disabled={loading || mobilePushSaving || !mobilePushChangeable}
          tabIndex={-1}
          aria-label="手机通知"
          aria-busy={mobilePushSaving || undefined}
          className={styles.profileMenuSwitch}
        />
      </span>
    ),
  };
}

const VERSION_ITEM: MenuItem = {
  key: 'version',
  disabled: true,
  className: styles.profileMenuInfo,
  label: (
    <span className={styles.profileMenuVersion}>
      <span>当前版本</span>
      <span className={styles.profileMenuVersionNumber}>v{version}</span>
    </span>
  ),
};

/** The menu's entries: who and how the agent is, the statuses, mobile notifications, version, sign-out. */
export function profileMenuItems(state: ProfileMenuState): MenuProps['items'] {
  return [
    headItem(state),
    { type: 'divider' },
    ...STATUSES.map((key) => statusItem(key, state)),
    mobileNotifyItem(state),
    { type: 'divider' },
    VERSION_ITEM,
    { type: 'divider' },
    {
      key: 'logout',
      disabled: state.loading,
      label: <span className={styles.profileMenuLogout}>退出登录</span>,
    },
  ];
}
