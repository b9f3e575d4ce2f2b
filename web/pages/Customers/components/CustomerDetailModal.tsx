import { FileTextOutlined, MessageOutlined, UserOutlined } from '@ant-design/icons';
import { Modal, Tag } from 'antd';
import type { ReactNode } from 'react';
import type { LabelledItem } from '../../../core/api/client/labelledItems';
import { formatDateTime } from '../../../core/text/time';
import { ChannelTag, DetailList, NameText, VisitorAvatar } from '../../../core/widgets';
import { searchTermText, type DodavaviRow } from '../model/dodavaviRow';
import type { ServiceHistoryEntry } from '../model/serviceHistory';
import { TagList } from './CustomersTable';
import styles from './CustomerDetailModal.module.css';
import { ServiceHistoryList } from './ServiceHistoryList';

const EM_DASH = '\u2014';

export interface CustomerDetailModalProps {
  open: boolean;
  row?: DodavaviRow;
  extraItems: LabelledItem[];
  historyPage: number;
  historyTotal: number;
  historyLoading: boolean;
  agentId: string;
  chatHistoryEntryId?: string;
  chatHistoryLoading: boolean;
  onClose(): void;
  onHistoryPage(page: number): void;
  onOpenChatHistory(entry: ServiceHistoryEntry): void;
  onEnterConversation(entry: ServiceHistoryEntry): void;
}

function Section({ icon, title, children }: { icon: ReactNode; title: string; children: ReactNode }) {
  return (
    <section className={styles.customerSection}>
      <div className={styles.customerSectionTitle}>
        {icon}
        <span>{title}</span>
      </div>
      {children}
    </section>
  );
}

const orDash = (value: string | undefined) => value || EM_DASH;
const timeOrDash = (value: string | undefined) => formatDateTime(value, EM_DASH) ?? EM_DASH;

function contactItems(row: DodavaviRow, extraItems: LabelledItem[]) {
  return [
    { label: '手机号', value: orDash(row.phone) },
    { label: '邮箱', value: orDash(row.email) },
    { label: '微信', value: orDash(row.wechat) },
    { label: '公司', value: orDash(row.company) },
    { label: '来源', value: orDash(row.source) },
    { label: '平台', value: orDash(row.platform) },
    { label: '搜索词', value: orDash(searchTermText(row).text) },
    { label: 'SEO关键词', value: orDash(row.seoKeywords.join('、')) },
    { label: '页面标题', value: orDash(row.pageTitle) },
    { label: '当前页', value: orDash(row.currentPage) },
    { label: '最近客服', value: orDash(row.agent) },
    { label: '最近联系', value: timeOrDash(row.lastContactAt) },
    { label: '首次建档', value: timeOrDash(row.createdAt) },
    { label: '更新时间', value: timeOrDash(row.updatedAt) },
    ...extraItems.map((item) => ({ label: item.label, value: item.value })),
  ];
}

/** The customer's profile, contact and source data, remark and tags, and the service history. */
export function CustomerDetailModal(props: CustomerDetailModalProps) {
  const { row } = props;
  return (
    <Modal open={props.open} width={720} footer={null} title={`客户 · ${row?.name ?? '客户'}`} onCancel={props.onClose}>
      {row ? (
        <div className={styles.customerDetail}>
          <div className={styles.customerCard}>
            <VisitorAvatar size={44} identity={row} src={row.avatarUrl} name={row.name} channel={row.avatarChannel} />
            <div className={styles.customerCardText}>
              <div className={styles.customerCardTitle}>
                <NameText className={`copyableText ${styles.customerCardName}`} text={row.name} />
                <ChannelTag channel={row.channel} iconOnly />
                {row.platform ? (
                  <Tag bordered={false}>
                    <span className="copyableText">{row.platform}</span>
                  </Tag>
                ) : null}
              </div>
              <div className={`copyableText ${styles.customerCardSub}`}>{row.company || row.source || '客户档案'}</div>
            </div>
          </div>
          <Section icon={<UserOutlined className={styles.customerIcon} />} title="联系与来源">
            <DetailList items={contactItems(row, props.extraItems)} />
          </Section>
          <Section icon={<FileTextOutlined className={styles.customerIcon} />} title="备注与标签">
            <DetailList
              items={[
                { label: '标签', value: <TagList tags={row.tags} /> },
                { label: '备注', value: orDash(row.remark) },
              ]}
            />
          </Section>
          <Section icon={<MessageOutlined className={styles.customerIcon} />} title="历史服务记录">
            <ServiceHistoryList
              entries={row.conversations}
              loading={props.historyLoading}
              page={props.historyPage}
              total={props.historyTotal}
              agentId={props.agentId}
              chatHistoryEntryId={props.chatHistoryEntryId}
              chatHistoryLoading={props.chatHistoryLoading}
              onPage={props.onHistoryPage}
              onOpenChatHistory={props.onOpenChatHistory}
              onEnterConversation={props.onEnterConversation}
            />
          </Section>
        </div>
      ) : null}
    </Modal>
  );
}
