import { ExclamationCircleOutlined } from '@ant-design/icons';
import { Card, Progress } from 'antd';
import type { WorkbenchStats } from '../../../core/presence';
import { firstResponseBar, formatWaitSeconds, waitBar, type MonitorAlert } from '../model/monitorFigures';
import styles from './QueueWaits.module.css';

const rowsOf = (stats: WorkbenchStats) => [
  { label: '平均等待', value: stats.avgWaitSeconds, bar: waitBar(stats.avgWaitSeconds), color: 'var(--agent-primary)' },
  { label: '最长等待', value: stats.maxWaitSeconds, bar: waitBar(stats.maxWaitSeconds), color: 'var(--agent-warning)' },
  {
    label: '首次响应',
    value: stats.firstResponseSeconds,
    bar: firstResponseBar(stats.firstResponseSeconds),
    color: 'var(--agent-accent)',
  },
];

/** The queue's waiting times, then the alerts the board derives. */
export function QueueWaits({ stats, alerts }: { stats: WorkbenchStats; alerts: readonly MonitorAlert[] }) {
  return (
    <Card title="队列等待时长" className={styles.waitCard}>
      <div className={styles.waitRows}>
        {rowsOf(stats).map((row) => (
          <div key={row.label} className={styles.waitRow}>
            <div className={styles.waitHead}>
              <span className={styles.waitLabel}>{row.label}</span>
              <strong className={`${styles.waitValue} copyableText`}>{formatWaitSeconds(row.value)}</strong>
            </div>
            <Progress percent={row.bar} showInfo={false} size="small" strokeColor={row.color} />
          </div>
        ))}
      </div>
      <div className={styles.alertHeader}>
        <ExclamationCircleOutlined className={styles.alertIcon} />
        风险提醒
      </div>
      {alerts.length === 0 ? (
        <div className={styles.alertEmpty}>当前暂无待确认告警</div>
      ) : (
        <div className={styles.alertList}>
          {alerts.map((alert) => (
            <div key={alert.id} className={styles.alertItem} data-alert={alert.id}>
              <div className={styles.alertTitle}>{alert.title}</div>
              <div className={`${styles.alertDescription} copyableText`}>{alert.description}</div>
            </div>
          ))}
        </div>
      )}
    </Card>
  );
}
