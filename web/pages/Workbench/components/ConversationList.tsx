import { Button, Empty, Spin } from 'antd';
import { useEffect, useId, useMemo, useRef, useState } from 'react';
import type { SupportInboxEntry, SystemInboxEntry } from '../inbox/inboxEntries';
import type { ConversationItem, WorkbenchTab } from '../model/conversationTypes';
import type { PresenceClock } from '../store/storeTypes';
import { ListEntries, type Entry } from '../listView/listEntries';
import { readPins, rowIds } from '../listView/pins';
import { ConversationRow } from './ConversationRow';
import styles from './ConversationList.module.css';
import { InboxEntries } from './InboxEntries';
import type { ArmedMenu } from './lazyRowMenu';
import { ListHeader } from './ListHeader';
import type { RowActions } from './rowMenu';
import { useListHandlers } from './useListHandlers';
import { useFocusFollowsRow, useLoadMoreOnScroll, useRowPlaces, useScrollAnchor } from './useListScroll';

export interface ConversationListProps extends RowActions {
  conversations: readonly ConversationItem[];
  presenceNow: number;
  activeId: string;
  tab: WorkbenchTab;
  keyword: string;
  unreadOnly: boolean;
  currentAgentId: string;
  pinStorageKey: string;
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

const LIST_STYLE = { overflowAnchor: 'none' } as const;
const EMPTY_STYLE = { marginTop: 80 };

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
  const { virtualizer, headerIndex } = useRowPlaces(scrollRef, entries);

  const scope = JSON.stringify([pinStorageKey, tab, props.keyword, props.unreadOnly]);
  const remember = useScrollAnchor(scrollRef, entries, scope, virtualizer);
  const onFocus = useFocusFollowsRow(scrollRef);
  const onScroll = useLoadMoreOnScroll(scrollRef, props, entries.length, offlineCollapsed, remember);
  const { handlers, headerActions } = useListHandlers(props, setPins, setArmedMenu);

  // Rows are drawn in places reused by whatever conversation comes there: a burst that reorders
  // the list updates the rows in view instead of mounting new ones. The row holding the menu
  // keeps its own, so an open menu stays with its conversation.
  const reactKey = (entry: Entry, index: number) =>
    entry.kind === 'row' && entry.key === armedMenu?.key ? entry.key : `place:${index}`;

  const renderEntry = (entry: Entry) => {
    if (entry.kind === 'offline') {
      return (
        <OfflineHeader
          collapsed={offlineCollapsed}
          groupId={offlineGroupId}
          onToggle={() => setOfflineCollapsed((value) => !value)}
        />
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
        actions={headerActions}
      />
      {props.loading && !hasRows ? (
        <div className={styles.sideLoading}>
          <Spin size="small" />
        </div>
      ) : (
        <div className={styles.sideList} ref={scrollRef} onScroll={onScroll} onFocus={onFocus} style={LIST_STYLE}>
          <Spin spinning={props.loading} size="small">
            {!hasRows ? (
              <Empty
                style={EMPTY_STYLE}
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
            <ListFooter {...props} />
          </Spin>
        </div>
      )}
    </aside>
  );
}

function OfflineHeader({ collapsed, groupId, onToggle }: { collapsed: boolean; groupId: string; onToggle(): void }) {
  return (
    <button
      type="button"
      className={styles.offlineGroupHeader}
      aria-label={collapsed ? '展开离线会话' : '折叠离线会话'}
      aria-expanded={!collapsed}
      aria-controls={groupId}
      onClick={onToggle}
    >
      离线 <span className={styles.offlineGroupChevron}>{collapsed ? '▸' : '▾'}</span>
    </button>
  );
}

/** Below the rows: the next page's button and, in 聊天, the inbox entries. */
function ListFooter(props: ConversationListProps) {
  return (
    <>
      {props.hasMore && (
        <div className={styles.conversationLoadMore}>
          {/* The page shows its own result and failure. */}
          <Button size="small" type="text" onClick={() => void props.onLoadMore()} loading={props.loadingMore}>
            {props.loadingMore ? '正在加载' : '加载更多'}
          </Button>
        </div>
      )}
      {props.tab === 'mine' && (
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
    </>
  );
}
