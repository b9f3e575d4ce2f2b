import { BgColorsOutlined, ExportOutlined, PoweroffOutlined, SettingOutlined } from '@ant-design/icons';
import { Badge, Popover, Tooltip } from 'antd';
import { Fragment, memo, useMemo, useState, type ReactNode } from 'react';
import type { AppearanceSnapshot } from '../../core/appearance';
import { useStoreSelector } from '../../core/stores';
import { BrandLogo } from './BrandLogo';
import { badgeText } from '../../core/text/badgeText';
import { RAIL_ICONS } from './railIcons';
import { isActivePath, railGroups, type RailItem, type ShellPage } from './shellPages';
import { ThemePanel } from './ThemePanel';
import styles from './NavRail.module.css';

export interface NavRailProps {
  pathname: string;
  pages: readonly ShellPage[];
  appearance: AppearanceSnapshot;
  /** The profile menu in the logo slot (title-bar layout), else the brand mark. */
  profileMenu?: ReactNode;
  backOffice?: { opening: boolean; open(): void };
  navigate(path: string): void;
  onLogout(): void;
}

function RailTool({
  label,
  icon,
  onClick,
  className,
  busy,
  tooltipHidden,
}: {
  label: string;
  icon: ReactNode;
  onClick?: () => void;
  className?: string;
  busy?: boolean;
  tooltipHidden?: boolean;
}) {
  return (
    <Tooltip title={label} placement="right" open={tooltipHidden ? false : undefined}>
      <button
        type="button"
        className={className ? `railTool ${className}` : styles.railTool}
        aria-label={label}
        aria-busy={busy || undefined}
        disabled={busy}
        onClick={onClick}
      >
        {icon}
      </button>
    </Tooltip>
  );
}

/**
 * One page's entry. Its badge is read here, as the text it shows: a change of the other badges
 * leaves the item, and the rail around it, as they were.
 */
const RailEntryButton = memo(function RailEntryButton({
  item,
  active,
  navigate,
}: {
  item: RailItem;
  active: boolean;
  navigate(path: string): void;
}) {
  const count = useStoreSelector('presence', (presence) => badgeText(item.badge?.(presence.badges)));
  return (
    <Tooltip title={item.label} placement="right">
      <button
        type="button"
        className={active ? `${styles.railItem} ${styles.railItemActive}` : styles.railItem}
        aria-current={active ? 'page' : undefined}
        onClick={() => navigate(item.path)}
      >
        <Badge count={count || undefined} size="small" className={styles.railBadge} overflowCount={999}>
          <span className={styles.railIcon}>{RAIL_ICONS[item.icon]}</span>
        </Badge>
        <span className={styles.railLabel}>{item.label}</span>
      </button>
    </Tooltip>
  );
});

/** Memoised: the shell draws again at each change of the address, and the rail shows only its path. */
export const NavRail = memo(function NavRail({
  pathname,
  pages,
  appearance,
  profileMenu,
  backOffice,
  navigate,
  onLogout,
}: NavRailProps) {
  const [themeOpen, setThemeOpen] = useState(false);
  const groups = useMemo(() => railGroups(pages), [pages]);
  return (
    <nav className={styles.shellRail} aria-label="主导航" data-nimbrel-drag-region="">
      <div
        className={profileMenu ? `${styles.railLogoSlot} ${styles.railLogoSlotProfile}` : styles.railLogoSlot}
        data-nimbrel-drag-region=""
      >
        {profileMenu ?? <BrandLogo size={38} className={styles.railBrandLogo} />}
      </div>
      <div className={styles.railItems}>
        {groups.map((group, index) => (
          <Fragment key={group[0]!.path}>
            {index > 0 ? <div className={styles.railDivider} /> : null}
            {group.map((item) => (
              <RailEntryButton
                key={item.path}
                item={item}
                active={isActivePath(pathname, item.path)}
                navigate={navigate}
              />
            ))}
          </Fragment>
        ))}
      </div>
      <div className={styles.railFooter}>
        {backOffice ? (
          <RailTool
            label="前往商户后台"
            icon={<ExportOutlined />}
            busy={backOffice.opening}
            onClick={backOffice.open}
          />
        ) : null}
        <Popover
          trigger="click"
          placement="rightBottom"
          open={themeOpen}
          onOpenChange={setThemeOpen}
          content={<ThemePanel appearance={appearance} />}
          overlayClassName="themePopover"
          arrow={false}
          // Beside the rail, not over it.
          align={{ offset: [22, 0] }}
        >
          <span className={styles.railToolWrap}>
            <RailTool
              label={`风格 / 主题色：${appearance.currentStyle.name}`}
              icon={<BgColorsOutlined />}
              tooltipHidden={themeOpen}
            />
          </span>
        </Popover>
        <RailTool label="设置" icon={<SettingOutlined />} onClick={() => navigate('/settings')} />
        <RailTool label="退出登录" icon={<PoweroffOutlined />} className={styles.railToolDanger} onClick={onLogout} />
      </div>
    </nav>
  );
});
