import { DesktopOutlined, MobileOutlined, PushpinFilled } from '@ant-design/icons';
import { memo, useRef } from 'react';
import { keepUnchanged } from '../../../core/records/keepUnchanged';
import { ChannelTag, NameText, VisitorAvatar } from '../../../core/widgets';
import { badgeText } from '../../../core/text/badgeText';
import type { ConversationItem, WorkbenchTab } from '../model/conversationTypes';
import { VISITOR_PRESENCE } from '../model/shownConversation';
import { visitorFlagOptions } from '../../../core/visitors/visitorFlags';
import { isBlockedStatus } from '../../../core/visitors/visitorPresence';
import { effectiveVisitorChannel } from '../../../core/visitors/visitorPresentation';
import styles from './ConversationList.module.css';
import { HoverTooltip, RowMenuTrigger, useLazyContextMenu, type PendingPoint } from './lazyRowMenu';
import { rowMenuItems, runRowMenuItem, type RowActions } from './rowMenu';
import { VisitorFlagIcon } from './VisitorFlagIcon';
import { shownName } from '../../../core/text/bidi';

/** The list's callbacks, one stable object for every row. */
export interface RowHandlers extends RowActions {
  onSelect(id: string, groupIds: readonly string[]): void;
  onTogglePin(row: ConversationItem): void;
  onUnpinAll(row: ConversationItem): void;
  /** The row's first right click: its menu is mounted and the click replayed there. */
  onArmMenu(listKey: string, point: PendingPoint): void;
  onMenuReplayed(): void;
}

interface ConversationRowProps {
  row: ConversationItem;
  tab: WorkbenchTab;
  pinned: boolean;
  listKey: string;
  active: boolean;
  /** The visitor shows as online (the list works it out from the presence clock). */
  visitorOnline: boolean;
  menuDisabled: boolean;
  /** The row's context menu is mounted (`menuPoint`: its first click, still to replay). */
  menuArmed: boolean;
  menuPoint?: PendingPoint;
  currentAgentId: string;
  archiveSaving: boolean;
  flagSavingVisitorId: string;
  handlers: RowHandlers;
}

// The rows' icons, made once: a row drawn again for another conversation leaves them still.
const DESKTOP_ICON = <DesktopOutlined />;
const MOBILE_ICON = <MobileOutlined />;
const PINNED_ICON = <PushpinFilled className={styles.convPinnedIcon} />;

// The parts of a row take plain values and are memoised: a burst moves conversations from row to
// row, and a row drawn for another conversation draws again only the parts that read differently.
const DeviceIcon = memo(function DeviceIcon({ device, online }: { device?: string | null; online: boolean }) {
  if (!device) return null;
  const className = [styles.convDeviceIcon, online && styles.convDeviceIconOnline].filter(Boolean).join(' ');
  const label = device === 'desktop' ? '电脑' : '手机';
  return (
    <span className={className} role="img" aria-label={label}>
      {device === 'desktop' ? DESKTOP_ICON : MOBILE_ICON}
    </span>
  );
});

/** The unread count over the avatar: drawn by the list itself, as rows are updated often in a burst. */
const UnreadCount = memo(function UnreadCount({ count }: { count: number }) {
  const text = badgeText(count);
  return text ? <sup className={styles.convUnread}>{text}</sup> : null;
});

const FlagMark = memo(function FlagMark({ color }: { color: string | undefined }) {
  const option = visitorFlagOptions.find((entry) => entry.value === color);
  if (!option) return null;
  const name = `${option.label}旗子`;
  return (
    <HoverTooltip title={name}>
      <VisitorFlagIcon className={styles.convFlagIcon} style={{ color: option.color }} aria-label={name} />
    </HoverTooltip>
  );
});

/**
 * Whether a row draws as it drew: the same props, its conversation alike but for the visitor's
 * presence, which the row shows through `visitorOnline` alone (and its menu through whether the
 * visitor is blocked). A silent refresh or a presence poll brings every row anew with moved
 * last-seen times; the list publishes them with its next change that shows (a switch of
 * conversation), and the rows stay as they are.
 */
function drawnAlike(before: ConversationRowProps, after: ConversationRowProps): boolean {
  const keys = Object.keys(after) as (keyof ConversationRowProps)[];
  return (
    keys.length === Object.keys(before).length &&
    isBlockedStatus(before.row.visitorStatus) === isBlockedStatus(after.row.visitorStatus) &&
    keys.every((key) =>
      key === 'row'
        ? keepUnchanged(before.row, after.row, VISITOR_PRESENCE) === before.row
        : Object.is(before[key], after[key]),
    )
  );
}

/** One row of the list: avatar with its unread badge, name, pin, channel, flag, time and last message. */
export const ConversationRow = memo(function ConversationRow(props: ConversationRowProps) {
  const { row, tab, listKey, active, visitorOnline, menuDisabled, handlers } = props;
  const button = useRef<HTMLButtonElement>(null);
  const contextMenu = useLazyContextMenu(button, menuDisabled, {
    armed: props.menuArmed,
    point: props.menuPoint,
    arm: (point) => handlers.onArmMenu(listKey, point),
    replayed: handlers.onMenuReplayed,
  });
  const menu = () => {
    const context = {
      ...handlers,
      row,
      tab,
      pinned: props.pinned,
      currentAgentId: props.currentAgentId,
      archiveSaving: props.archiveSaving,
      flagSavingVisitorId: props.flagSavingVisitorId,
      onTogglePin: () => handlers.onTogglePin(row),
      onUnpinAll: () => handlers.onUnpinAll(row),
    };
    return { items: rowMenuItems(context), onClick: ({ key }: { key: string }) => runRowMenuItem(key, context) };
  };
  const onSelect = handlers.onSelect;
  const muted = !visitorOnline || (row.status === 'closed' && tab !== ('recent' as WorkbenchTab));
  return (
    <RowMenuTrigger armed={contextMenu.armed} disabled={menuDisabled} menu={menu}>
      <button
        ref={button}
        type="button"
        className={[styles.convItem, active && styles.convItemActive].filter(Boolean).join(' ')}
        onContextMenu={contextMenu.onContextMenu}
        data-list-key={listKey}
        data-copyable-control="true"
        onClick={() => onSelect(row.latestConversationId || row.id || '', row.conversationIds ?? [])}
      >
        <span className={styles.convAvatar}>
          <span className={styles.convAvatarFrame}>
            <VisitorAvatar
              size={36}
              light
              name={row.visitor}
              vip={row.vip}
              src={row.visitorAvatarUrl}
              identity={row}
              channel={row.avatarChannel}
              muted={muted}
            />
            <UnreadCount count={row.unread} />
          </span>
          <DeviceIcon device={row.visitorPresentation?.device} online={visitorOnline} />
        </span>
        <span className={styles.convMain}>
          <span className={styles.convTop}>
            <span className={styles.convIdentity}>
              <span
                className={`${styles.convName} copyableText`}
                title={shownName(row.visitor)}
                style={muted ? { color: '#808080' } : undefined}
              >
                <NameText text={row.visitor} />
              </span>
              {props.pinned && PINNED_ICON}
              <span className={styles.convChannel}>
                <ChannelTag channel={effectiveVisitorChannel(row) ?? row.channel} iconOnly muted={muted} />
              </span>
              <FlagMark color={row.visitorFlagColor} />
            </span>
            <span className={styles.convTime}>{row.time}</span>
          </span>
          <span className={`${styles.convMessage} copyableText`} title={row.lastMessage}>
            {row.lastMessage}
          </span>
        </span>
      </button>
    </RowMenuTrigger>
  );
}, drawnAlike);
