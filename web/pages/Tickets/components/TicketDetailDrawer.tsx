import { Button, Drawer, Empty, Input, Timeline } from 'antd';
import {
  priorityLabel,
  ticketEventLabel,
  type TicketEventItem,
  type TicketItem,
} from '../../../core/records/ticketRecords';
import { TicketStatusMeta } from '../../../core/tables/statusTables';
import { htmlToText } from '../../../core/text/richText';
import { DetailList, StatusTag } from '../../../core/widgets';
import { RichTextViewer } from '../../../core/widgets/richText/RichTextViewer';
import styles from './TicketDetailDrawer.module.css';

interface TicketDetailDrawerProps {
  detail?: TicketItem;
  ownerLabel: string;
  detailLoading: boolean;
  threadLoading: boolean;
  threadRows: readonly TicketEventItem[];
  followUpText: string;
  canComment: boolean;
  onFollowUpChange(text: string): void;
  onAddFollowUp(): void;
  onClose(): void;
}

const FOLLOW_UP_LIMIT = 1000;

function ThreadEntry({ event }: { event: TicketEventItem }) {
  // Notes may arrive as HTML; the thread shows their text.
  const content = htmlToText(event.content).trim();
  return (
    <div className={styles.event}>
      <div className={styles.eventHead}>
        <strong className="copyableText">{ticketEventLabel(event)}</strong>
        <span className={`${styles.secondary} copyableText`}>{event.createdAt}</span>
      </div>
      <div className={`${styles.secondary} copyableText`}>{event.agentName}</div>
      {content && <div className={`${styles.eventContent} copyableText`}>{content}</div>}
    </div>
  );
}

function threadItems(rows: readonly TicketEventItem[], loading: boolean) {
  const items = rows.map((event) => ({ key: event.id, children: <ThreadEntry event={event} /> }));
  return loading ? [...items, { key: 'loading', children: '加载中...' }] : items;
}

export function TicketDetailDrawer(props: TicketDetailDrawerProps) {
  const { detail } = props;
  return (
    <Drawer
      open={Boolean(detail)}
      width={560}
      title={detail?.title ?? '工单详情'}
      extra={detail && <StatusTag value={detail.status} meta={TicketStatusMeta} />}
      onClose={props.onClose}
    >
      {!detail ? (
        <Empty description="暂无工单详情" />
      ) : (
        <div className={styles.stack}>
          <DetailList
            items={[
              { label: '是否已处理', value: detail.handled ? '已处理' : '未处理' },
              { label: '当前状态', value: TicketStatusMeta[detail.status].text },
              { label: '优先级', value: priorityLabel(detail.priority) },
              { label: '来源', value: detail.source },
              { label: '负责人', value: props.ownerLabel },
              { label: '创建时间', value: detail.createdAt },
              { label: '更新时间', value: detail.updatedAt },
              { label: '处理时间', value: detail.closedAt || '-', hidden: !detail.handled },
              { label: '来源会话', value: detail.conversationId, hidden: !detail.conversationId },
              { label: '来源留言', value: detail.offlineMessageId, hidden: !detail.offlineMessageId },
            ]}
          />
          <section className={styles.section}>
            <div className={styles.sectionTitle}>工单内容</div>
            <RichTextViewer value={detail.content} emptyText={props.detailLoading ? '加载中...' : '暂无内容'} />
          </section>
          <section className={styles.section}>
            <div className={styles.sectionTitle}>工单会话流</div>
            {props.threadRows.length === 0 && !props.threadLoading ? (
              <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} description="暂无工单流转记录" />
            ) : (
              <Timeline items={threadItems(props.threadRows, props.threadLoading)} />
            )}
          </section>
          <section className={styles.section}>
            <Input.TextArea
              aria-label="跟进内容"
              rows={3}
              maxLength={FOLLOW_UP_LIMIT}
              showCount
              disabled={!props.canComment}
              placeholder={props.canComment ? '记录本次跟进内容' : '当前账号无跟进权限'}
              value={props.followUpText}
              onChange={(event) => props.onFollowUpChange(event.target.value)}
            />
            <div className={styles.followUpActions}>
              <Button
                type="primary"
                disabled={!props.canComment || !props.followUpText.trim()}
                onClick={props.onAddFollowUp}
              >
                添加跟进
              </Button>
            </div>
          </section>
        </div>
      )}
    </Drawer>
  );
}
