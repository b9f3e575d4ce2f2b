import { UserOutlined } from '@ant-design/icons';
import { Button, List, Pagination, Rate } from 'antd';
import { ChannelTag, StatusTag } from '../../../core/widgets';
import { HISTORY_PAGE_SIZE } from '../model/customerDetail';
import { HISTORY_STATUS_META, type ServiceHistoryEntry } from '../model/serviceHistory';
import styles from './CustomerDetailModal.module.css';

export interface ServiceHistoryListProps {
  entries: ServiceHistoryEntry[];
  loading: boolean;
  page: number;
  total: number;
  agentId: string;
  chatHistoryEntryId?: string;
  chatHistoryLoading: boolean;
  onPage(page: number): void;
  onOpenChatHistory(entry: ServiceHistoryEntry): void;
  onEnterConversation(entry: ServiceHistoryEntry): void;
}

const ratingValue = (rating: ServiceHistoryEntry['rating']) => {
  const value = Number(rating);
  return rating !== undefined && rating !== '' && Number.isFinite(value) && value > 0 ? value : undefined;
};

/** One page of a customer's past conversations, with their chat history and a way back into them. */
export function ServiceHistoryList(props: ServiceHistoryListProps) {
  return (
    <>
      <List
        size="small"
        loading={props.loading}
        dataSource={props.entries}
        locale={{ emptyText: '暂无历史服务记录' }}
        rowKey="id"
        renderItem={(entry) => {
          const rating = ratingValue(entry.rating);
          const actions = [
            <Button
              key="history"
              type="link"
              size="small"
              loading={props.chatHistoryLoading && props.chatHistoryEntryId === entry.id}
              onClick={() => props.onOpenChatHistory(entry)}
            >
              聊天记录
            </Button>,
          ];
          if (entry.agentId && entry.agentId === props.agentId) {
            actions.push(
              <Button key="enter" type="link" size="small" onClick={() => props.onEnterConversation(entry)}>
                进入会话发送
              </Button>,
            );
          }
          return (
            <List.Item actions={actions} data-service-entry={entry.id}>
              <List.Item.Meta
                avatar={<UserOutlined className={styles.customerHistoryIcon} />}
                title={
                  <span className={styles.customerHistoryTitle}>
                    <span className="copyableText">{entry.startedAt}</span>
                    <ChannelTag channel={entry.channel} iconOnly />
                    <StatusTag value={entry.status} meta={HISTORY_STATUS_META} />
                    {rating !== undefined ? (
                      <span className={styles.customerRating}>
                        <Rate disabled allowHalf value={rating} />
                        <span className="copyableText">{`${rating} 星`}</span>
                      </span>
                    ) : null}
                  </span>
                }
                description={
                  <span className="copyableText">
                    {[entry.agent, entry.duration, entry.result].filter(Boolean).join(' · ')}
                  </span>
                }
              />
            </List.Item>
          );
        }}
      />
      {props.total > HISTORY_PAGE_SIZE ? (
        <Pagination
          size="small"
          className={styles.customerHistoryPager}
          current={props.page}
          pageSize={HISTORY_PAGE_SIZE}
          total={props.total}
          showSizeChanger={false}
          showTotal={(total) => `共 ${total} 条`}
          onChange={props.onPage}
        />
      ) : null}
    </>
  );
}
