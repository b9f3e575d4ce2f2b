import type { ReactNode } from 'react';
import styles from './SettingsSection.module.css';

export interface SettingsSectionProps {
  title: ReactNode;
  description?: ReactNode;
  /** Shown at the right of the head. */
  extra?: ReactNode;
  children?: ReactNode;
}

/** One titled block of a settings tab. */
export function SettingsSection({ title, description, extra, children }: SettingsSectionProps) {
  return (
    <section className={styles.settingsSection}>
      <div className={styles.settingsSectionHead}>
        <div className={styles.settingsSectionTitles}>
          <div className={styles.settingsSectionTitle}>{title}</div>
          {description ? <div className={styles.settingsSectionDescription}>{description}</div> : null}
        </div>
        {extra ? <div className={styles.settingsSectionExtra}>{extra}</div> : null}
      </div>
      <div className={styles.settingsSectionBody}>{children}</div>
    </section>
  );
}

export interface SettingRowProps {
  icon?: ReactNode;
  title: ReactNode;
  hint?: ReactNode;
  /** The control at the right. */
  children?: ReactNode;
  /** A tab's own sizing of the row. */
  className?: string;
}

/** One setting inside a section: what it is on the left, its control on the right. */
export function SettingRow({ icon, title, hint, children, className }: SettingRowProps) {
  return (
    <div className={className ? `${styles.settingRow} ${className}` : styles.settingRow}>
      {icon ? <span className={styles.settingRowIcon}>{icon}</span> : null}
      <div className={styles.settingRowText}>
        <div className={styles.settingRowTitle}>{title}</div>
        {hint ? <div className={styles.settingRowHint}>{hint}</div> : null}
      </div>
      <div className={styles.settingRowControl}>{children}</div>
    </div>
  );
}
