import { PushpinFilled, PushpinOutlined } from '@ant-design/icons';
import { Tooltip } from 'antd';
import type { MenuProps } from 'antd';
import type { ConversationItem, WorkbenchTab } from '../model/conversationTypes';
import { isBlockedStatus } from '../../../core/visitors/visitorPresence';
import { toggleVisitorFlag, visitorFlagOptions, type VisitorFlagColor } from '../../../core/visitors/visitorFlags';
import styles from './ConversationList.module.css';
import { VisitorFlagIcon } from './VisitorFlagIcon';

/** The row actions the controller handles; an action it does not offer leaves its item out. */
export interface RowActions {
  onRename?(row: ConversationItem): void;
  onMarkUnread?(row: ConversationItem): void;
  onFlagChange?(row: ConversationItem, color: VisitorFlagColor | ''): void;
  onBlock?(row: ConversationItem): void;
  onUnblock?(row: ConversationItem): void;
  onClose?(row: ConversationItem): void;
  onArchive?(row: ConversationItem): void;
  onDeleteRecent?(row: ConversationItem, unpin: () => void): void;
}

export interface RowMenuContext extends RowActions {
  row: ConversationItem;
  tab: WorkbenchTab;
  pinned: boolean;
  currentAgentId: string;
  archiveSaving: boolean;
  flagSavingVisitorId: string;
  onTogglePin(): void;
  onUnpinAll(): void;
}

type Item = NonNullable<MenuProps['items']>[number] & { key: string };

const present = (items: readonly (Item | undefined)[]): Item[] =>
  items.flatMap((item) => (item === undefined ? [] : [item]));

function flagItem(context: RowMenuContext): Item | undefined {
  const { row, onFlagChange } = context;
  if (!onFlagChange) return undefined;
  const current = row.visitorFlagColor ?? '';
  const saving = Boolean(row.visitorId) && context.flagSavingVisitorId === row.visitorId;
  const picker = (
    <span className={styles.convFlagPicker}>
      <span className={styles.convFlagLabel}>标记</span>
      <span className={styles.convFlagColors} role="group" aria-label="标记">
        {visitorFlagOptions.map((option) => {
          const pressed = option.value === current;
          return (
            <Tooltip
              key={option.value}
              title={pressed ? '点击取消' : option.label}
              overlayStyle={{ width: 76, textAlign: 'center' }}
            >
              <button
                type="button"
                className={styles.convFlagChoice}
                aria-label={`${option.label}旗子`}
                aria-pressed={pressed}
                aria-busy={saving || undefined}
                disabled={!row.visitorId || saving}
                style={{ color: option.color }}
                onClick={(event) => {
                  event.stopPropagation();
                  onFlagChange(row, toggleVisitorFlag(current, option.value));
                }}
              >
                <VisitorFlagIcon />
              </button>
            </Tooltip>
          );
        })}
      </span>
    </span>
  );
  return { key: 'flag', label: picker };
}

/** The row's context menu: its items in the order of the tab, each enabled as its action allows. */
export function rowMenuItems(context: RowMenuContext): Item[] {
  const { row, tab } = context;
  const active = row.status === 'active';
  const mine = row.assignedAgentId !== undefined && row.assignedAgentId === context.currentAgentId;
  const closed = row.status === 'closed';
  const blocked = isBlockedStatus(row.visitorStatus);
  const pin: Item = {
    key: 'pin',
    label: context.pinned ? '取消置顶' : '置顶',
    icon: context.pinned ? <PushpinOutlined /> : <PushpinFilled />,
  };
  const rename: Item | undefined = context.onRename && {
    key: 'rename',
    label: '修改用户名称',
    disabled: !row.visitorId,
  };
  const block: Item | undefined =
    blocked && context.onUnblock
      ? { key: 'unblock', label: '取消拉黑' }
      : !blocked && context.onBlock
        ? { key: 'block', label: '拉黑', danger: true }
        : undefined;
  if (tab === 'recent') {
    const remove: Item | undefined = context.onDeleteRecent && {
      key: 'deleteRecent',
      label: '删除',
      danger: true,
      disabled: !closed,
    };
    return present([pin, rename, flagItem(context), block, remove]);
  }
  const markUnread: Item | undefined = context.onMarkUnread && {
    key: 'markUnread',
    label: '设为未读',
    disabled: !(active && row.unread <= 0 && mine),
  };
  const end: Item | undefined =
    closed && tab === 'mine'
      ? context.onArchive && { key: 'archive', label: '删除', danger: true, disabled: !mine || context.archiveSaving }
      : context.onClose && { key: 'close', label: '结束', danger: true, disabled: !(active && mine) };
  const tail = present([block, end]);
  const head = present([pin, rename, markUnread, flagItem(context)]);
  return tail.length ? [...head, { key: 'divider', type: 'divider' } as Item, ...tail] : head;
}

/** What a click on a menu item does. */
export function runRowMenuItem(key: string, context: RowMenuContext): void {
  const { row } = context;
  const actions: Record<string, (() => void) | undefined> = {
    pin: context.onTogglePin,
    rename: () => context.onRename?.(row),
    markUnread: () => context.onMarkUnread?.(row),
    block: () => context.onBlock?.(row),
    unblock: () => context.onUnblock?.(row),
    close: () => context.onClose?.(row),
    archive: () => context.onArchive?.(row),
    deleteRecent: () => context.onDeleteRecent?.(row, context.onUnpinAll),
  };
  actions[key]?.();
}
