import type { ReactNode } from 'react';
import styles from './SettingsPane.module.css';

/** A tab's main column with an aside of panels beside it (one column on narrow windows). */
export function TwoColumnPane({ aside, children }: { aside: ReactNode; children?: ReactNode }) {
  return (
    <div className={styles.twoColumnPane}>
      <div className={styles.paneMain}>{children}</div>
      <aside className={styles.paneAside}>{aside}</aside>
    </div>
  );
}

export function SingleColumnPane({ children }: { children?: ReactNode }) {
  return <div className={styles.singleColumnPane}>{children}</div>;
}

/** A card of an aside. */
export function AsidePanel({ children, className }: { children?: ReactNode; className?: string }) {
  return <div className={className ? `${styles.asidePanel} ${className}` : styles.asidePanel}>{children}</div>;
}
