import { ReloadOutlined } from '@ant-design/icons';
import { Button, Drawer, Empty, Pagination, Spin } from 'antd';
import { useEffect, useRef, useState } from 'react';
import { HistoryControls } from './HistoryControls';
import { HistoryEntry } from './HistoryEntry';
import { newestFirst } from './historyText';
import type { HistoryConversation, HistoryFilter, HistoryMessage, HistoryRange } from './historyTypes';

export interface ChatHistoryDrawerProps<M extends HistoryMessage> {
  open: boolean;
  conversation?: HistoryConversation;
  messages: readonly M[];
  loading: boolean;
  hasMore: boolean;
  page: number;
  pageSize: number;
  total: number;
  filter: HistoryFilter;
  range: HistoryRange;
  keyword: string;
  /** The links of a message, by the host's message rules. */
  linksOf(message: M): string[];
  /** Opens a link outside the page; rejects with the reason it could not. */
  openLink(url: string): Promise<void>;
  onClose(): void;
  onRefresh(): void;
  onSearch(text: string): void;
  onFilterChange(filter: HistoryFilter): void;
  onRangeChange(range: HistoryRange): void;
  onPageChange(page: number): void;
}

/** The messages to show, newest first: while a page loads, the last loaded page stays in view. */
function useShownMessages<M extends { timestamp?: string }>(messages: readonly M[], loading: boolean): M[] {
  const [shown, setShown] = useState<readonly M[]>(messages);
  useEffect(() => {
    if (!loading) setShown(messages);
  }, [messages, loading]);
  return newestFirst(loading && shown.length ? shown : messages);
}

/** One conversation's messages, page by page, searched and narrowed by type and time. */
export function ChatHistoryDrawer<M extends HistoryMessage>(props: ChatHistoryDrawerProps<M>) {
  const { conversation, keyword, filter } = props;
  const search = useRef<HTMLInputElement | null>(null);
  const list = useShownMessages(props.messages, props.loading);
  return (
    <Drawer
      title="聊天记录"
      width={440}
      open={props.open}
      onClose={props.onClose}
      afterOpenChange={(visible) => visible && search.current?.focus()}
      extra={
        <Button size="small" icon={<ReloadOutlined spin={props.loading} />} onClick={props.onRefresh}>
          刷新
        </Button>
      }
    >
      <HistoryControls
        title={conversation?.visitor || '当前会话'}
        page={props.page}
        count={list.length}
        keyword={keyword}
        filter={filter}
        range={props.range}
        searchRef={search}
        onSearch={props.onSearch}
        onFilterChange={props.onFilterChange}
        onRangeChange={props.onRangeChange}
      />
      <Spin spinning={props.loading}>
        {list.length === 0 ? (
          <Empty
            style={{ marginTop: 72 }}
            image={Empty.PRESENTED_IMAGE_SIMPLE}
            description={keyword || filter !== 'all' ? '没有匹配记录' : '暂无聊天记录'}
          />
        ) : (
          <div style={{ display: 'flex', flexDirection: 'column', gap: 12, marginTop: 12 }}>
            {list.map((entry, index) => (
              <HistoryEntry
                key={entry.id || index}
                entry={entry}
                links={props.linksOf(entry)}
                openLink={props.openLink}
                conversation={conversation}
                filter={filter}
                keyword={keyword}
              />
            ))}
          </div>
        )}
      </Spin>
      {(props.hasMore || props.page > 1 || props.total > props.pageSize) && (
        <Pagination
          size="small"
          style={{ marginTop: 12 }}
          current={props.page}
          pageSize={props.pageSize}
          total={props.total}
          showSizeChanger={false}
          showTotal={(total) => `共 ${total} 条`}
          onChange={props.onPageChange}
        />
      )}
    </Drawer>
  );
}
