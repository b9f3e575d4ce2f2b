import { PlusOutlined, ReloadOutlined } from '@ant-design/icons';
import { Alert, Button, Empty, Spin, Tooltip, Typography } from 'antd';
import { useRef, useState } from 'react';
import { TicketStatusMeta } from '../../../core/tables/statusTables';
import { StatusTag } from '../../../core/widgets';
import { failureText } from '../store/failureText';
import {
  pickTicketRecord,
  priorityLabel,
  toTicketEventItem,
  toTicketItem,
  type TicketEventItem,
  type TicketItem,
} from '../../../core/records/ticketRecords';
import { TicketDrawer } from './TicketDrawer';
import { useVisitorTickets, type TicketsApi } from './useVisitorTickets';
import styles from './DetailPanel.module.css';

interface OpenTicket {
  ticket: TicketItem;
  events: TicketEventItem[];
  loading: boolean;
}

export interface TicketCreateEntry {
  enabled: boolean;
  open(): void;
}

interface TicketsTabProps {
  api: TicketsApi;
  visitorKey: string;
  active: boolean;
  revision: number;
  create?: TicketCreateEntry;
}

/** The 工单 tab: the visitor's tickets, the detail drawer of one and the entry to create one. */
export function TicketsTab({ api, visitorKey, active, revision, create }: TicketsTabProps) {
  const tickets = useVisitorTickets(api, visitorKey, active, revision);
  const [open, setOpen] = useState<OpenTicket>();
  const [detailFailure, setDetailFailure] = useState<string>();
  const detailGeneration = useRef(0);

  const openTicket = async (summary: TicketItem) => {
    const mine = ++detailGeneration.current;
    setDetailFailure(undefined);
    setOpen({ ticket: summary, events: [], loading: true });
    try {
      const [ticket, thread] = await Promise.all([api.getTicket(summary.id), api.getTicketThread(summary.id)]);
      if (mine !== detailGeneration.current) return;
      const record = pickTicketRecord(ticket.data, pickTicketRecord(thread.data?.ticket));
      setOpen({
        ticket: record ? toTicketItem(record) : summary,
        events: (thread.data?.events ?? []).map(toTicketEventItem),
        loading: false,
      });
    } catch (error) {
      if (mine !== detailGeneration.current) return;
      setDetailFailure(failureText(error, '工单详情加载失败'));
      setOpen((current) => current && { ...current, loading: false });
    }
  };

  return (
    <div className={styles.tabBody}>
      <div className={styles.ticketHeader}>
        <span>{tickets.failure ? '工单加载失败' : `共 ${tickets.list.length} 个关联工单`}</span>
        {create && (
          <Button
            type="link"
            size="small"
            icon={<PlusOutlined />}
            disabled={!create.enabled}
            onClick={create.open}
            className={styles.ticketCreate}
          >
            创建工单
          </Button>
        )}
        <Tooltip title="刷新工单">
          <Button
            type="text"
            size="small"
            aria-label="刷新工单"
            icon={<ReloadOutlined spin={tickets.loading} />}
            onClick={tickets.refresh}
          />
        </Tooltip>
      </div>
      <Spin spinning={tickets.loading}>
        {tickets.failure ? (
          <Alert
            type="error"
            showIcon
            message={tickets.failure}
            action={
              <Button size="small" type="link" onClick={tickets.refresh}>
                重试
              </Button>
            }
          />
        ) : !tickets.loading && tickets.list.length === 0 ? (
          <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} description="暂无关联工单" />
        ) : (
          <div className={styles.ticketList}>
            {tickets.list.map((ticket) => (
              <button
                key={ticket.id}
                type="button"
                className={styles.ticketItem}
                // The detail shows its own result and failure.
                onClick={() => void openTicket(ticket)}
              >
                <span className={styles.ticketTitle}>
                  <strong>{ticket.title}</strong>
                  <StatusTag value={ticket.status} meta={TicketStatusMeta} />
                </span>
                <Typography.Text type="secondary" ellipsis>
                  {ticket.contentText}
                </Typography.Text>
                <span className={styles.ticketMeta}>
                  {ticket.source} · {priorityLabel(ticket.priority)} · {ticket.updatedAt}
                </span>
              </button>
            ))}
          </div>
        )}
      </Spin>
      <TicketDrawer
        open={open}
        failure={detailFailure}
        onClose={() => {
          detailGeneration.current += 1;
          setOpen(undefined);
        }}
      />
    </div>
  );
}
