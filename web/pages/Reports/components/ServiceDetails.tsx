import { CheckCircleOutlined, InboxOutlined, SwapOutlined, WarningOutlined } from '@ant-design/icons';
import { Card } from 'antd';
import type { ReactNode } from 'react';
import type { ReportFigures } from '../model/reportFigures';
import styles from './ServiceDetails.module.css';

interface DetailItem {
  label: string;
  value: number;
  description: string;
  icon: ReactNode;
}

const itemsOf = (figures: ReportFigures): DetailItem[] => [
  { label: '排队中', value: figures.queue, description: '当前等待接入', icon: <InboxOutlined /> },
  {
    label: '超时会话',
    value: figures.timeoutConversations,
    description: '来自响应超时统计',
    icon: <WarningOutlined />,
  },
  {
    label: '转接会话',
    value: figures.transferredConversations,
    description: '来自会话转接记录',
    icon: <SwapOutlined />,
  },
  { label: '待处理', value: figures.pending, description: '新留言与打开工单', icon: <CheckCircleOutlined /> },
];

export function ServiceDetails({ figures }: { figures: ReportFigures }) {
  return (
    <Card title="服务指标明细">
      <div className={styles.serviceItems}>
        {itemsOf(figures).map((item) => (
          <div key={item.label} className={styles.serviceItem}>
            <span className={styles.serviceIcon}>{item.icon}</span>
            <div className={styles.serviceTexts}>
              <div className={styles.serviceLabel}>{item.label}</div>
              <div className={`${styles.serviceValue} copyableText`}>{item.value}</div>
              <div className={styles.serviceDescription}>{item.description}</div>
            </div>
          </div>
        ))}
      </div>
    </Card>
  );
}
