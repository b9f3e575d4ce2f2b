import { DesktopOutlined, EnvironmentOutlined, GlobalOutlined, MobileOutlined } from '@ant-design/icons';
import { Button, Table, Tooltip, type TableColumnsType } from 'antd';
import { memo } from 'react';
import { VisitorStateMeta } from '../../../core/tables/statusTables';
import { ChannelTag, NameText, StatusTag, VisitorAvatar } from '../../../core/widgets';
import { OnlineDuration } from '../clock/OnlineDuration';
import type { VisitorRow } from '../model/visitorRow';
import { effectiveVisitorChannel } from '../../../core/visitors/visitorPresentation';
import styles from './VisitorsTable.module.css';

export interface VisitorsTableProps {
  /** Rows on line at the tick, as shown: a row's sighting may be older than the list's. */
  rows: VisitorRow[];
  loading: boolean;
  selected: string[];
  onSelect: (ids: string[]) => void;
  onInvite: (row: VisitorRow) => void;
  onStart: (row: VisitorRow) => void;
  onDetail: (row: VisitorRow) => void;
}

const copyable = (text: string) => <span className="copyableText">{text}</span>;

type RowActions = Pick<VisitorsTableProps, 'onInvite' | 'onStart' | 'onDetail'>;

/** The table's columns; each action checks by id whether the visitor is still on line when it is taken. */
function visitorColumns({ onInvite, onStart, onDetail }: RowActions): TableColumnsType<VisitorRow> {
  return [
    {
      title: '访客',
      dataIndex: 'name',
      width: 180,
      render: (_, row) => (
        <span className={styles.visitorsName}>
          <VisitorAvatar size={32} name={row.name} src={row.avatarUrl} identity={row} channel={row.avatarChannel} />
          <NameText className={`${styles.visitorsEllipsis} copyableText`} text={row.name} />
        </span>
      ),
    },
    {
      title: '渠道',
      dataIndex: 'channel',
      width: 90,
      render: (_, row) => <ChannelTag channel={effectiveVisitorChannel(row) ?? row.channel} iconOnly />,
    },
    {
      title: '设备',
      dataIndex: 'device',
      width: 110,
      render: (device: string) => (
        <span className={styles.visitorsIconText}>
          {device === '手机' ? (
            <MobileOutlined className={styles.visitorsIcon} />
          ) : (
            <DesktopOutlined className={styles.visitorsIcon} />
          )}
          {copyable(device)}
        </span>
      ),
    },
    {
      title: '当前页面',
      dataIndex: 'page',
      width: 280,
      render: (page: string) => (
        <Tooltip title={page}>
          <span className={styles.visitorsIconText}>
            <GlobalOutlined className={styles.visitorsIcon} />
            <span className={`${styles.visitorsEllipsis} copyableText`}>{page}</span>
          </span>
        </Tooltip>
      ),
    },
    {
      title: '地区',
      dataIndex: 'city',
      width: 150,
      render: (city: string) => (
        <span className={styles.visitorsIconText}>
          <EnvironmentOutlined className={styles.visitorsIcon} />
          {copyable(city)}
        </span>
      ),
    },
    {
      title: '在线时长',
      dataIndex: 'duration',
      width: 110,
      render: (_, row) => <OnlineDuration row={row} online className={`${styles.visitorsDuration} copyableText`} />,
    },
    {
      title: '状态',
      dataIndex: 'status',
      width: 100,
      render: (_, row) => <StatusTag value={row.status} meta={VisitorStateMeta} />,
    },
    {
      title: '最近行为',
      dataIndex: 'lastAction',
      width: 240,
      ellipsis: true,
      render: copyable,
    },
    {
      title: '操作',
      key: 'actions',
      width: 180,
      render: (_, row) => (
        <span className={styles.visitorsActions}>
          <Button type="link" size="small" onClick={() => onInvite(row)}>
            邀请
          </Button>
          <Button type="link" size="small" onClick={() => onStart(row)}>
            会话
          </Button>
          <Button type="link" size="small" onClick={() => onDetail(row)}>
            详情
          </Button>
        </span>
      ),
    },
  ];
}

/** Drawn again only when one of its props changes: a silent refresh that brings only new sightings passes it by. */
export const VisitorsTable = memo(function VisitorsTable({
  rows,
  loading,
  selected,
  onSelect,
  ...actions
}: VisitorsTableProps) {
  const columns = visitorColumns(actions);
  return (
    <Table<VisitorRow>
      className={styles.visitorsTable}
      rowKey="id"
      columns={columns}
      dataSource={rows}
      loading={loading}
      tableLayout="fixed"
      scroll={{ x: 1330 }}
      rowSelection={{
        selectedRowKeys: selected,
        preserveSelectedRowKeys: true,
        onChange: (keys) => onSelect(keys.map(String)),
      }}
      pagination={{
        defaultPageSize: 10,
        showSizeChanger: true,
        showTotal: (total) => `共 ${total} 位访客`,
      }}
    />
  );
});
