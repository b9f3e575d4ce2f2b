import { Alert, Descriptions, Drawer, Timeline, Typography } from 'antd';
import { RichTextViewer } from '../../../core/widgets/richText/RichTextViewer';
import { TicketStatusMeta } from '../../../core/tables/statusTables';
import { StatusTag } from '../../../core/widgets';
import {
  priorityLabel,
  ticketEventLabel,
  type TicketEventItem,
  type TicketItem,
} from '../../../core/records/ticketRecords';

interface TicketDrawerProps {
  open?: { ticket: TicketItem; events: TicketEventItem[]; loading: boolean };
  failure?: string;
  onClose(): void;
}

const LABEL_STYLE = { color: '#98a2b3', width: 86 };

/** One ticket's detail: its fields, its content and its history. */
export function TicketDrawer({ open, failure, onClose }: TicketDrawerProps) {
  const ticket = open?.ticket;
  const loading = open?.loading ?? false;
  return (
    <Drawer
      open={Boolean(open)}
      width={520}
      title={ticket?.title || '工单详情'}
      extra={ticket && <StatusTag value={ticket.status} meta={TicketStatusMeta} />}
      onClose={onClose}
    >
      {failure && <Alert type="error" showIcon message={failure} style={{ marginBottom: 12 }} />}
      {!ticket ? (
        '暂无工单详情'
      ) : (
        <>
          <Descriptions
            column={1}
            size="small"
            colon={false}
            labelStyle={LABEL_STYLE}
            items={[
              { key: 'status', label: '当前状态', children: TicketStatusMeta[ticket.status]?.text || ticket.rawStatus },
              { key: 'priority', label: '优先级', children: priorityLabel(ticket.priority) },
              { key: 'source', label: '来源', children: ticket.source },
              { key: 'created', label: '创建时间', children: ticket.createdAt },
              { key: 'updated', label: '更新时间', children: ticket.updatedAt },
              ...(ticket.conversationId
                ? [{ key: 'conversation', label: '来源会话', children: ticket.conversationId }]
                : []),
              ...(ticket.offlineMessageId
                ? [{ key: 'offline', label: '来源留言', children: ticket.offlineMessageId }]
                : []),
            ]}
          />
          <Typography.Title level={5}>工单内容</Typography.Title>
          {ticket.content ? (
            <RichTextViewer value={ticket.content} />
          ) : (
            <Typography.Text type="secondary">{loading ? '加载中...' : '暂无内容'}</Typography.Text>
          )}
          <Typography.Title level={5}>流转记录</Typography.Title>
          {loading ? (
            <Typography.Text type="secondary">加载中...</Typography.Text>
          ) : open?.events.length ? (
            <Timeline
              items={open.events.map((event) => ({
                key: event.id,
                children: (
                  <div>
                    <strong>{ticketEventLabel(event)}</strong>
                    <div>
                      {event.createdAt} · {event.agentName}
                    </div>
                    {event.content && <div>{event.content}</div>}
                  </div>
                ),
              }))}
            />
          ) : (
            <Typography.Text type="secondary">暂无流转记录</Typography.Text>
          )}
        </>
      )}
    </Drawer>
  );
}
