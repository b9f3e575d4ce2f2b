import { barHeights } from '../model/barChart';
import styles from './MiniBarChart.module.css';

export interface MiniBarChartProps {
  values: readonly unknown[];
  labels: readonly string[];
  /** px */
  height?: number;
  scale?: number;
}

/** Plain bottom-aligned bars with the hour labels below. */
export function MiniBarChart({ values, labels, height = 220, scale = 4 }: MiniBarChartProps) {
  const heights = barHeights(values, height, scale);
  return (
    <div className={styles.miniBarChart}>
      <div className={styles.miniBars} style={{ height }}>
        {heights.map((barHeight, index) => (
          <div
            key={index}
            className={styles.miniBar}
            style={{ height: barHeight }}
            title={String(values[index] ?? '')}
            data-value={String(values[index] ?? '')}
          />
        ))}
      </div>
      <div className={styles.miniLabels}>
        {labels.map((label) => (
          <span key={label}>{label}:00</span>
        ))}
      </div>
    </div>
  );
}
