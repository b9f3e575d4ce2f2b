import { FilterOutlined } from '@ant-design/icons';
import { useVirtualizer } from '@tanstack/react-virtual';
import { Button, Dropdown, Empty, Segmented, Spin } from 'antd';
import {
  memo,
  useCallback,
  useEffect,
  useId,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type FocusEvent,
} from 'react';
import { SearchInput } from '../../../core/widgets';
import type { SupportInboxEntry, SystemInboxEntry } from '../inbox/inboxEntries';
import type { ConversationItem, WorkbenchTab } from '../model/conversationTypes';
import type { PresenceClock } from '../store/storeTypes';
import { badgeText } from '../../../core/text/badgeText';
import { ListEntries, type Entry } from '../listView/listEntries';
import { readPins, rowIds, togglePin, unpinAll } from '../listView/pins';
import { ConversationRow } from './ConversationRow';
import styles from './ConversationList.module.css';
import { InboxEntries } from './InboxEntries';
import type { ArmedMenu } from './lazyRowMenu';
import type { RowActions } from './rowMenu';
import type { RowHandlers } from './ConversationRow';

const ROW_ACTIONS = [
  'onRename',
  'onMarkUnread',
  'onFlagChange',
  'onBlock',
  'onUnblock',
  'onClose',
  'onArchive',
  'onDeleteRecent',
] as const satisfies readonly (keyof RowActions)[];

export interface ConversationListProps extends RowActions {
  conversations: readonly ConversationItem[];
  presenceNow: number;
  activeId: string;
  tab: WorkbenchTab;
  keyword: string;
  unreadOnly: boolean;
  currentAgentId: string;
  pinStorageKey: string;
  chatUnreadCount: number;
  queueCount: number;
  loading: boolean;
  syncing: boolean;
  syncFailed: boolean;
  hasMore: boolean;
  loadingMore: boolean;
  systemEntries?: readonly SystemInboxEntry[];
  supportEntries?: readonly SupportInboxEntry[];
  /** What the system entry's "5 分钟前" reads. */
  presenceClock: PresenceClock;
  archiveSaving?: boolean;
  flagSavingVisitorId?: string;
  onTabChange(tab: WorkbenchTab): void;
  onKeywordChange(keyword: string): void;
  onUnreadOnlyChange(unreadOnly: boolean): void;
  onRefresh(): void;
  /** Never rejects: the next page shows its own failure. */
  onLoadMore(): Promise<{ advanced: boolean }>;
  onSelect(id: string, groupIds: readonly string[]): void;
  onSystemSelect?(id: string): void;
  onSystemHide?(id: string): void;
  onSupportSelect?(id: string): void;
}

const NO_ENTRIES: readonly never[] = [];
const ignore = () => undefined;

const ROW_HEIGHT = 64;
const HEADER_HEIGHT = 32;

function TabLabel({ text, count, tone }: { text: string; count?: number; tone?: 'red' | 'warning' }) {
  const shown = count === undefined ? '' : badgeText(count);
  return (
    <span>
      {text}
      {shown && <span className={tone === 'red' ? styles.tabBadgeRed : styles.tabBadgeWarning}>{shown}</span>}
    </span>
  );
}

type HeaderActions = Pick<
  ConversationListProps,
  'onTabChange' | 'onKeywordChange' | 'onUnreadOnlyChange' | 'onRefresh'
>;

interface ListHeaderProps {
  tab: WorkbenchTab;
  keyword: string;
  unreadOnly: boolean;
  syncFailed: boolean;
  chatUnreadCount: number;
  queueCount: number;
  actions: HeaderActions;
}

/** Title, filter menu, search and tabs: drawn again only when their own values change, not per burst. */
const ListHeader = memo(function ListHeader({
  tab,
  keyword,
  unreadOnly,
  syncFailed,
  actions,
  ...counts
}: ListHeaderProps) {
  const menu = {
    items: [
      { key: 'refresh', label: '刷新列表' },
      { key: 'unread', label: unreadOnly ? '查看全部会话' : '只看未读会话' },
      { key: 'clear', label: '清空搜索' },
    ],
    onClick: ({ key }: { key: string }) => {
      if (key === 'refresh') actions.onRefresh();
      else if (key === 'unread') actions.onUnreadOnlyChange(!unreadOnly);
      else actions.onKeywordChange('');
    },
  };
  return (
    <>
      <div className={styles.sideHeader}>
        <span className={styles.sideTitle}>聊天</span>
        {syncFailed && (
          <Button size="small" type="text" onClick={actions.onRefresh}>
            同步失败，重试
          </Button>
        )}
        <Dropdown menu={menu} placement="bottomRight">
          <Button size="small" type="text" icon={<FilterOutlined />} title="筛选" aria-label="筛选" />
        </Dropdown>
      </div>
      <div className={styles.sideSearch}>
        <SearchInput
          width="100%"
          placeholder="搜索访客 / 关键词"
          value={keyword}
          onChange={(event) => actions.onKeywordChange(event.target.value)}
        />
      </div>
      <div className={styles.sideTabs}>
        <Segmented
          block
          size="small"
          className="agent-filter-segmented"
          value={tab}
          onChange={(value) => actions.onTabChange(value as WorkbenchTab)}
          options={[
            { value: 'mine', label: <TabLabel text="聊天" count={counts.chatUnreadCount} tone="red" /> },
            { value: 'queue', label: <TabLabel text="排队" count={counts.queueCount} tone="warning" /> },
            { value: 'recent', label: <TabLabel text="最近" /> },
          ]}
        />
      </div>
    </>
  );
});

/** The left column: search, the three tabs, and the rows in a virtualised list that keeps its place. */
export function ConversationList(props: ConversationListProps) {
  const { conversations, tab, presenceNow, pinStorageKey } = props;
  const [pins, setPins] = useState(() => readPins(pinStorageKey));
  const [offlineCollapsed, setOfflineCollapsed] = useState(false);
  const offlineGroupId = useId();
  const [armedMenu, setArmedMenu] = useState<ArmedMenu>();
  useEffect(() => {
    setPins(readPins(pinStorageKey));
    setOfflineCollapsed(false);
  }, [pinStorageKey]);

  const [listEntries] = useState(() => new ListEntries());
  const entries = useMemo<Entry[]>(
    () => listEntries.derive(conversations, { tab, presenceNow, pins, offlineCollapsed }),
    [listEntries, conversations, tab, presenceNow, pins, offlineCollapsed],
  );

  const scrollRef = useRef<HTMLDivElement>(null);
  // Rows are placed by index, all of one height but the offline header: the places are measured
  // again only when the count or the header's place changes, not on every reorder of a burst.
  const headerIndex = entries.findIndex((entry) => entry.kind === 'offline');
  const placeKey = useCallback((index: number) => (index === headerIndex ? 'offline-header' : index), [headerIndex]);
  const virtualizer = useVirtualizer({
    count: entries.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: (index) => (index === headerIndex ? HEADER_HEIGHT : ROW_HEIGHT),
    getItemKey: placeKey,
    overscan: 8,
  });

  // Rows arriving above keep the ones in view where they are; another tab or search starts at the top.
  const scope = JSON.stringify([pinStorageKey, tab, props.keyword, props.unreadOnly]);
  const anchor = useRef<{ scope: string; key: string; shift: number; offset: number }>();
  useLayoutEffect(() => {
    const element = scrollRef.current;
    const held = anchor.current;
    if (element && held && (held.scope !== scope || held.offset <= 0)) {
      // The list starts at its first row, known without reading the scroll place (which forces a layout).
      if (held.offset > 0) element.scrollTop = 0;
      const first = entries[0];
      anchor.current = { scope, offset: 0, key: first?.kind === 'row' ? first.key : '', shift: 0 };
      return;
    }
    if (element && held) {
      const index = entries.findIndex((entry) => entry.kind === 'row' && entry.key === held.key);
      if (index >= 0) element.scrollTop = (virtualizer.getOffsetForIndex(index, 'start')?.[0] ?? 0) + held.shift;
      else element.scrollTop = held.offset;
    }
    remember();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [entries, scope]);
  function remember() {
    const element = scrollRef.current;
    if (!element) return;
    const offset = element.scrollTop;
    const first = virtualizer.getVirtualItems().find((item) => item.end > offset);
    const entry = first ? entries[first.index] : undefined;
    anchor.current = {
      scope,
      offset,
      key: entry?.kind === 'row' ? entry.key : '',
      shift: first ? offset - first.start : 0,
    };
  }

  // Row places are reused, so the keyboard focus is moved along with its conversation (or dropped
  // when that row left the drawn ones) rather than staying on whatever row comes to its place.
  const focusedKey = useRef('');
  const onFocus = (event: FocusEvent) => {
    focusedKey.current = (event.target as HTMLElement).closest<HTMLElement>('[data-list-key]')?.dataset.listKey ?? '';
  };
  useLayoutEffect(() => {
    const element = scrollRef.current;
    const focused = document.activeElement;
    if (!element || !(focused instanceof HTMLElement) || !element.contains(focused)) return;
    const shown = focused.closest<HTMLElement>('[data-list-key]');
    if (!shown || shown.dataset.listKey === focusedKey.current) return;
    const rows = [...element.querySelectorAll<HTMLElement>('[data-list-key]')];
    const own = rows.find((row) => row.dataset.listKey === focusedKey.current);
    if (own) own.focus({ preventScroll: true });
    else focused.blur();
  });

  const autoLoads = useRef(0);
  useEffect(() => {
    autoLoads.current = 0;
  }, [props.keyword, tab, props.unreadOnly, props.loading]);
  const onScroll = () => {
    remember();
    const element = scrollRef.current;
    if (!element || !props.hasMore || offlineCollapsed || props.syncing || props.syncFailed || props.loadingMore)
      return;
    // The page shows its own result and failure.
    if (element.scrollHeight - element.scrollTop - element.clientHeight < 80) void props.onLoadMore();
  };
  useEffect(() => {
    const element = scrollRef.current;
    const busy = props.loading || props.syncing || props.syncFailed || props.loadingMore;
    if (!element || !props.hasMore || busy || offlineCollapsed || document.hidden || autoLoads.current >= 5) return;
    if (element.scrollHeight - element.clientHeight > 120) return;
    autoLoads.current += 1;
    // The page shows its own result and failure; one that brings nothing stops the automatic loads.
    void props.onLoadMore().then((result) => {
      if (!result.advanced) autoLoads.current = 5;
    });
  });

  // Rows re-render only when their own values change: the callbacks reach them through one stable object.
  const latest = useRef(props);
  latest.current = props;
  const offered = ROW_ACTIONS.map((name) => props[name] !== undefined).join();
  const handlers = useMemo<RowHandlers>(() => {
    const chosen: RowHandlers = {
      onSelect: (id, groupIds) => latest.current.onSelect(id, groupIds),
      onTogglePin: (row) => setPins((current) => togglePin(current, row, latest.current.pinStorageKey)),
      onUnpinAll: (row) => setPins((current) => unpinAll(current, row, latest.current.pinStorageKey)),
      onArmMenu: (key, point) => setArmedMenu({ key, point }),
      onMenuReplayed: () => setArmedMenu((current) => current && { key: current.key }),
    };
    for (const name of ROW_ACTIONS) {
      if (latest.current[name] === undefined) continue;
      (chosen as unknown as Record<string, unknown>)[name] = (...args: unknown[]) =>
        (latest.current[name] as (...values: unknown[]) => void | undefined)?.(...args);
    }
    return chosen;
    // Only which actions are offered changes the object; their current bodies are read through the ref.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [offered]);

  const headerActions = useMemo<HeaderActions>(
    () => ({
      onTabChange: (value) => latest.current.onTabChange(value),
      onKeywordChange: (value) => latest.current.onKeywordChange(value),
      onUnreadOnlyChange: (value) => latest.current.onUnreadOnlyChange(value),
      onRefresh: () => latest.current.onRefresh(),
    }),
    [],
  );

  // Rows are drawn in places reused by whatever conversation comes there: a burst that reorders
  // the list updates the rows in view instead of mounting new ones. The row holding the menu
  // keeps its own, so an open menu stays with its conversation.
  const reactKey = (entry: Entry, index: number) =>
    entry.kind === 'row' && entry.key === armedMenu?.key ? entry.key : `place:${index}`;

  const renderEntry = (entry: Entry) => {
    if (entry.kind === 'offline') {
      return (
        <button
          type="button"
          className={styles.offlineGroupHeader}
          aria-label={offlineCollapsed ? '展开离线会话' : '折叠离线会话'}
          aria-expanded={!offlineCollapsed}
          aria-controls={offlineGroupId}
          onClick={() => setOfflineCollapsed((value) => !value)}
        >
          离线 <span className={styles.offlineGroupChevron}>{offlineCollapsed ? '▸' : '▾'}</span>
        </button>
      );
    }
    const { row } = entry;
    return (
      <ConversationRow
        listKey={entry.key}
        active={rowIds(row).includes(props.activeId)}
        visitorOnline={entry.visitorOnline}
        menuDisabled={props.syncing || props.syncFailed}
        menuArmed={armedMenu?.key === entry.key}
        menuPoint={armedMenu?.key === entry.key ? armedMenu.point : undefined}
        row={row}
        tab={tab}
        pinned={entry.pinned}
        currentAgentId={props.currentAgentId}
        archiveSaving={props.archiveSaving ?? false}
        flagSavingVisitorId={props.flagSavingVisitorId ?? ''}
        handlers={handlers}
      />
    );
  };

  // The offline rows sit in a group of their own, the element the header button folds.
  const virtualItems = virtualizer.getVirtualItems();
  const inOfflineGroup = (index: number) => headerIndex >= 0 && index > headerIndex;
  const onlineItems = virtualItems.filter((item) => !inOfflineGroup(item.index));
  const offlineItems = virtualItems.filter((item) => inOfflineGroup(item.index));
  const renderPlace = (item: (typeof virtualItems)[number]) => (
    <div
      key={reactKey(entries[item.index] as Entry, item.index)}
      className={styles.virtualRow}
      style={{ height: item.size, transform: `translateY(${item.start}px)` }}
    >
      {renderEntry(entries[item.index] as Entry)}
    </div>
  );

  const hasRows = conversations.length > 0;
  return (
    <aside className={styles.sidePanel}>
      <ListHeader
        tab={tab}
        keyword={props.keyword}
        unreadOnly={props.unreadOnly}
        syncFailed={props.syncFailed}
        chatUnreadCount={props.chatUnreadCount}
        queueCount={props.queueCount}
        actions={headerActions}
      />
      {props.loading && !hasRows ? (
        <div className={styles.sideLoading}>
          <Spin size="small" />
        </div>
      ) : (
        <div
          className={styles.sideList}
          ref={scrollRef}
          onScroll={onScroll}
          onFocus={onFocus}
          style={{ overflowAnchor: 'none' }}
        >
          <Spin spinning={props.loading} size="small">
            {!hasRows ? (
              <Empty
                style={{ marginTop: 80 }}
                image={Empty.PRESENTED_IMAGE_SIMPLE}
                description={props.syncFailed ? '列表同步失败' : props.hasMore ? '正在查找更多会话' : '暂无会话'}
              />
            ) : (
              <div style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
                {onlineItems.map(renderPlace)}
                {headerIndex >= 0 && (
                  <div
                    id={offlineGroupId}
                    role="group"
                    aria-label="离线会话"
                    className={styles.offlineConversationGroup}
                    hidden={offlineCollapsed}
                  >
                    {offlineItems.map(renderPlace)}
                  </div>
                )}
              </div>
            )}
            {props.hasMore && (
              <div className={styles.conversationLoadMore}>
                {/* The page shows its own result and failure. */}
                <Button size="small" type="text" onClick={() => void props.onLoadMore()} loading={props.loadingMore}>
                  {props.loadingMore ? '正在加载' : '加载更多'}
                </Button>
              </div>
            )}
            {tab === 'mine' && (
              <InboxEntries
                systemEntries={props.systemEntries ?? NO_ENTRIES}
                supportEntries={props.supportEntries ?? NO_ENTRIES}
                presenceClock={props.presenceClock}
                activeId={props.activeId}
                onSystemSelect={props.onSystemSelect ?? ignore}
                onSystemHide={props.onSystemHide ?? ignore}
                onSupportSelect={props.onSupportSelect ?? ignore}
              />
            )}
          </Spin>
        </div>
      )}
    </aside>
  );
}
