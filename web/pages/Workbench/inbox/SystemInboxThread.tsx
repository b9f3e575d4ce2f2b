import { BellOutlined } from '@ant-design/icons';
import { Empty, Pagination, Spin, Tag } from 'antd';
import type { ReactNode } from 'react';
import type { SystemMessage } from '../../../core/api/client/workbench';
import { RichTextViewer } from '../../../core/widgets/richText/RichTextViewer';
import type { SystemInboxEntry } from './inboxEntries';
import { messageTime, newestFirst, pagerText, SYSTEM_PAGE_SIZE } from './systemMessagePage';
import styles from './SystemInboxThread.module.css';

export interface SystemInboxThreadProps {
  entry: SystemInboxEntry;
  messages: readonly SystemMessage[];
  loading: boolean;
  page: number;
  pageSize?: number;
  total: number;
  hasMore: boolean;
  onPageChange: (page: number) => void;
  detailPanelControl?: ReactNode;
}

/** The system inbox in the chat area: the platform's messages of one page, newest first. */
export function SystemInboxThread(props: SystemInboxThreadProps) {
  const { entry, messages, loading, page, pageSize = SYSTEM_PAGE_SIZE, total, hasMore } = props;
  return (
    <section className={styles.systemThread}>
      <header className="chatHeader">
        <BellOutlined className="systemThreadIcon" />
        <div className={styles.headerText}>
          <div className="copyableText">
            {entry.title} <Tag color="blue">系统推送</Tag>
          </div>
          <div className={`${styles.subtitle} copyableText`}>{entry.description}</div>
        </div>
        {props.detailPanelControl}
      </header>
      <Spin spinning={loading} wrapperClassName={styles.scroller}>
        <div className="systemThreadBody">
          {messages.length === 0 ? (
            <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} description="暂无消息" />
          ) : (
            newestFirst(messages).map((item) => (
              <article key={item.id} className="systemThreadItem" data-message-id={item.id}>
                <div className={styles.itemHead}>
                  <strong className="copyableText">{item.title || '系统消息'}</strong>
                  <Tag color="blue">{entry.title}</Tag>
                  <span className={`${styles.time} copyableText`}>{messageTime(item.receivedAt)}</span>
                </div>
                <RichTextViewer className="systemThreadRichText" value={item.content} />
              </article>
            ))
          )}
        </div>
      </Spin>
      {(hasMore || page > 1 || total > pageSize) && (
        <div className="systemThreadPager">
          <Pagination
            size="small"
            showSizeChanger={false}
            showLessItems
            current={page}
            pageSize={pageSize}
            total={total}
            showTotal={(count, range) => pagerText(count, range, hasMore)}
            onChange={props.onPageChange}
          />
        </div>
      )}
    </section>
  );
}
