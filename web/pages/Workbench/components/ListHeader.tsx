import { FilterOutlined } from '@ant-design/icons';
import { Button, Dropdown, Segmented } from 'antd';
import { memo } from 'react';
import { countOf } from '../../../core/presence';
import { useStoreSelector } from '../../../core/stores';
import { SearchInput } from '../../../core/widgets';
import { badgeText } from '../../../core/text/badgeText';
import type { WorkbenchTab } from '../model/conversationTypes';
import styles from './ConversationList.module.css';

function TabLabel({ text, count, tone }: { text: string; count?: number; tone?: 'red' | 'warning' }) {
  const shown = count === undefined ? '' : badgeText(count);
  return (
    <span>
      {text}
      {shown && <span className={tone === 'red' ? styles.tabBadgeRed : styles.tabBadgeWarning}>{shown}</span>}
    </span>
  );
}

export interface HeaderActions {
  onTabChange(tab: WorkbenchTab): void;
  onKeywordChange(keyword: string): void;
  onUnreadOnlyChange(unreadOnly: boolean): void;
  onRefresh(): void;
}

interface ListHeaderProps {
  tab: WorkbenchTab;
  keyword: string;
  unreadOnly: boolean;
  syncFailed: boolean;
  actions: HeaderActions;
}

/** The tabs' counts, read here: a change of the badges or the queue draws the header, not the page. */
function useTabCounts() {
  return {
    chatUnreadCount: useStoreSelector('presence', ({ badges }) =>
      Math.max(0, countOf(badges.conversationUnreadCount) || countOf(badges.menu?.workbench)),
    ),
    queueCount: useStoreSelector('presence', ({ stats }) => Math.max(0, countOf(stats.queue))),
  };
}

/** Title, filter menu, search and tabs: drawn again only when their own values change, not per burst. */
export const ListHeader = memo(function ListHeader({ tab, keyword, unreadOnly, syncFailed, actions }: ListHeaderProps) {
  const counts = useTabCounts();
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
