import { CheckCircleOutlined, EyeOutlined, RedoOutlined, UserSwitchOutlined } from '@ant-design/icons';
import { Button, Table, Tooltip, Typography, type TableColumnsType } from 'antd';
import type { ReactElement } from 'react';
import type { TicketItem } from '../../../core/records/ticketRecords';
import { TicketStatusMeta } from '../../../core/tables/statusTables';
import { StatusTag } from '../../../core/widgets';
import styles from './TicketTable.module.css';

interface TicketTableProps {
  tickets: TicketItem[];
  loading: boolean;
  ownerLabel(ticket: TicketItem): string;
  canAssign: boolean;
  assigneeAvailable: boolean;
  canChangeStatus: boolean;
  onDetail(ticket: TicketItem): void;
  onAssign(ticket: TicketItem): void;
  onChangeStatus(ticket: TicketItem): void;
}

/** A disabled button keeps its tooltip only inside a wrapper. */
const withTip = (tip: string | undefined, button: ReactElement) =>
  tip ? (
    <Tooltip title={tip}>
      <span>{button}</span>
    </Tooltip>
  ) : (
    button
  );

const copyable = (text: string) => <span className="copyableText">{text}</span>;

export function TicketTable(props: TicketTableProps) {
  const assignTip = !props.canAssign ? '缺少工单分配权限' : !props.assigneeAvailable ? '暂无其他可分配客服' : undefined;
  const statusTip = props.canChangeStatus ? undefined : '缺少状态流转权限';
  const columns: TableColumnsType<TicketItem> = [
    {
      title: '工单',
      key: 'ticket',
      render: (_, ticket) => (
        <div className={styles.ticket}>
          <strong className="copyableText">{ticket.title}</strong>
          <Typography.Text type="secondary" ellipsis className={`${styles.ticketPreview} copyableText`}>
            {ticket.contentText}
          </Typography.Text>
        </div>
      ),
    },
    {
      title: '状态',
      key: 'status',
      width: 96,
      render: (_, ticket) => <StatusTag value={ticket.status} meta={TicketStatusMeta} />,
    },
    { title: '来源', key: 'source', width: 100, render: (_, ticket) => copyable(ticket.source) },
    { title: '负责人', key: 'owner', width: 140, render: (_, ticket) => copyable(props.ownerLabel(ticket)) },
    { title: '更新时间', key: 'updatedAt', width: 132, render: (_, ticket) => copyable(ticket.updatedAt) },
    {
      title: '操作',
      key: 'actions',
      width: 236,
      render: (_, ticket) => {
        const closed = ticket.status === 'closed';
        return (
          <div className={styles.ticketActions}>
            <Button type="link" size="small" icon={<EyeOutlined />} onClick={() => props.onDetail(ticket)}>
              详情
            </Button>
            {withTip(
              assignTip,
              <Button
                type="link"
                size="small"
                icon={<UserSwitchOutlined />}
                disabled={Boolean(assignTip)}
                onClick={() => props.onAssign(ticket)}
              >
                分配
              </Button>,
            )}
            {withTip(
              statusTip,
              <Button
                type="link"
                size="small"
                icon={closed ? <RedoOutlined /> : <CheckCircleOutlined />}
                disabled={!props.canChangeStatus}
                onClick={() => props.onChangeStatus(ticket)}
              >
                {closed ? '重开' : '处理'}
              </Button>,
            )}
          </div>
        );
      },
    },
  ];
  return (
    <Table<TicketItem>
      rowKey="id"
      size="middle"
      columns={columns}
      dataSource={props.tickets}
      loading={props.loading}
      pagination={{ pageSize: 12, showSizeChanger: false }}
      locale={{ emptyText: '暂无工单' }}
      scroll={{ x: 760 }}
    />
  );
}
