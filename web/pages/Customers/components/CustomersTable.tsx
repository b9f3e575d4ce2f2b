import { ProTable, type ProColumns } from '@ant-design/pro-components';
import { Alert, Button, Tag } from 'antd';
import { ChannelTag, NameText, VisitorAvatar } from '../../../core/widgets';
import { formatDateTime } from '../../../core/text/time';
import { PAGE_SIZES } from '../model/customerPage';
import { searchTermText, type DodavaviRow } from '../model/dodavaviRow';
import styles from './CustomersTable.module.css';

const EM_DASH = '\u2014';

export interface CustomersTableProps {
  rows: DodavaviRow[];
  total: number;
  loading: boolean;
  error: string;
  page: number;
  pageSize: number;
  onPageChange(page: number, pageSize: number): void;
  onOpenDetail(row: DodavaviRow): void;
}

const copyable = (text: string) => <span className="copyableText">{text}</span>;

export function TagList({ tags }: { tags: readonly string[] }) {
  if (!tags.length) return copyable(EM_DASH);
  return (
    <span className={styles.customerTags}>
      {tags.map((tag) => (
        <Tag key={tag} bordered={false}>
          {copyable(tag)}
        </Tag>
      ))}
    </span>
  );
}

export function SearchTerm({ row }: { row: DodavaviRow }) {
  const { text, fromKeywords } = searchTermText(row);
  if (!text) return copyable(EM_DASH);
  return <span className={fromKeywords ? `copyableText ${styles.customerPale}` : 'copyableText'}>{text}</span>;
}

function columns(onOpenDetail: (row: DodavaviRow) => void): ProColumns<DodavaviRow>[] {
  return [
    {
      title: '客户',
      width: 220,
      render: (_, row) => (
        <div className={styles.customerName}>
          <VisitorAvatar size={28} identity={row} src={row.avatarUrl} name={row.name} channel={row.avatarChannel} />
          <div className={styles.customerNameText}>
            <div className="copyableText">
              <NameText text={row.name} />
            </div>
            {row.company ? <div className={`copyableText ${styles.customerSmall}`}>{row.company}</div> : null}
          </div>
        </div>
      ),
    },
    {
      title: '联系方式',
      width: 240,
      render: (_, row) => {
        const lines = [row.phone, row.email, row.wechat].filter(Boolean);
        if (!lines.length) return copyable(EM_DASH);
        return (
          <div className={styles.customerSmall}>
            {lines.map((line) => (
              <div key={line} className="copyableText">
                {line}
              </div>
            ))}
          </div>
        );
      },
    },
    {
      title: '来源',
      width: 120,
      render: (_, row) =>
        row.source ? (
          <Tag color="blue" bordered={false}>
            {copyable(row.source)}
          </Tag>
        ) : (
          <ChannelTag channel={row.channel} />
        ),
    },
    {
      title: '平台',
      width: 120,
      render: (_, row) => (row.platform ? <Tag bordered={false}>{copyable(row.platform)}</Tag> : copyable(EM_DASH)),
    },
    { title: '搜索词', width: 180, render: (_, row) => <SearchTerm row={row} /> },
    { title: '标签', width: 180, render: (_, row) => <TagList tags={row.tags.slice(0, 3)} /> },
    { title: '最近客服', width: 120, render: (_, row) => copyable(row.agent) },
    {
      title: '最近联系',
      width: 150,
      render: (_, row) => copyable(formatDateTime(row.lastContactAt, EM_DASH) ?? EM_DASH),
    },
    {
      title: '操作',
      width: 96,
      render: (_, row) => (
        <Button type="link" size="small" onClick={() => onOpenDetail(row)}>
          详情
        </Button>
      ),
    },
  ];
}

/** One server page of customers; the pagination hides while an error shows. */
export function CustomersTable(props: CustomersTableProps) {
  const { error } = props;
  return (
    <>
      {error ? <Alert className={styles.customerError} type="error" showIcon message={error} /> : null}
      <ProTable<DodavaviRow>
        rowKey="id"
        columns={columns(props.onOpenDetail)}
        dataSource={props.rows}
        loading={props.loading}
        search={false}
        toolBarRender={false}
        options={false}
        cardProps={{ style: { background: 'transparent' } }}
        scroll={{ x: 1426 }}
        pagination={
          error
            ? false
            : {
                current: props.page,
                pageSize: props.pageSize,
                total: props.total,
                showSizeChanger: true,
                pageSizeOptions: PAGE_SIZES.map(String),
                showTotal: (total) => `共 ${total} 个客户`,
                onChange: props.onPageChange,
              }
        }
      />
    </>
  );
}
