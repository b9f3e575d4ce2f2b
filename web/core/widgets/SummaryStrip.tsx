import type { ReactNode } from 'react';
import styles from './SummaryStrip.module.css';

export interface SummaryStripProps {
  title: string;
  description: ReactNode;
  /** The pill at the right. */
  pill: ReactNode;
}

/** The one-line summary above a board's cards; stacks below 720 px. */
export function SummaryStrip({ title, description, pill }: SummaryStripProps) {
  return (
    <div className={styles.summaryStrip}>
      <div className={styles.summaryTexts}>
        <div className={styles.summaryTitle}>{title}</div>
        <div className={styles.summaryDescription}>{description}</div>
      </div>
      <span className={`${styles.summaryPill} copyableText`}>{pill}</span>
    </div>
  );
}
