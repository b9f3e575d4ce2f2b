import { Card } from 'antd';
import type { ReactNode } from 'react';
import styles from './MetricCard.module.css';

export type MetricTone = 'primary' | 'accent' | 'warning';

export interface MetricCardProps {
  icon: ReactNode;
  tone?: MetricTone;
  label: string;
  /** The figure itself, usually an antd Statistic. */
  statistic: ReactNode;
  /** Bar and hint lines below the figure. */
  children?: ReactNode;
  loading?: boolean;
}

const TONE_CLASS: Record<MetricTone, string | undefined> = {
  primary: styles.metricIconPrimary,
  accent: styles.metricIconAccent,
  warning: styles.metricIconWarning,
};

/** One figure card of the report and monitoring boards: icon, label, figure, hint. */
export function MetricCard({ icon, tone = 'primary', label, statistic, children, loading }: MetricCardProps) {
  return (
    <Card className={styles.metricCard} loading={loading}>
      <div className={styles.metricHead}>
        <span className={`${styles.metricIcon} ${TONE_CLASS[tone]}`}>{icon}</span>
        <span className={styles.metricLabel}>{label}</span>
      </div>
      <div className={`${styles.metricValue} copyableText`}>{statistic}</div>
      {children}
    </Card>
  );
}

/** Four cards in a row; two below 1180 px, one below 720 px. */
export function MetricGrid({ children }: { children?: ReactNode }) {
  return <div className={styles.metricGrid}>{children}</div>;
}

/** The small grey line under a figure. */
export function MetricHint({ children }: { children?: ReactNode }) {
  return <div className={`${styles.metricHint} copyableText`}>{children}</div>;
}
