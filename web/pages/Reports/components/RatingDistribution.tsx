import { Progress } from 'antd';
import { RATING_STARS } from '../model/reportFigures';
import styles from './RatingDistribution.module.css';

const starColor = (star: number) =>
  star >= 4 ? 'var(--agent-accent)' : star === 3 ? 'var(--agent-warning)' : '#FF3B30';

export interface RatingDistributionProps {
  ratings: readonly number[];
  bars: readonly number[];
}

/** One row per star count, 5 down to 1. */
export function RatingDistribution({ ratings, bars }: RatingDistributionProps) {
  return (
    <div className={styles.ratingRows}>
      {RATING_STARS.map((star, index) => (
        <div key={star} className={styles.ratingRow} data-star={star}>
          <span className={styles.ratingLabel}>{star} 星</span>
          <Progress percent={bars[index] ?? 0} showInfo={false} size="small" strokeColor={starColor(star)} />
          <span className={`${styles.ratingCount} copyableText`}>{ratings[index] ?? 0}</span>
        </div>
      ))}
    </div>
  );
}
