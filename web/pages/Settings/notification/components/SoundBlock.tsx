import type { NoticeSounds } from '../useNoticeSounds';
import styles from '../NotificationTab.module.css';
import { SOUND_ROWS, SoundRow } from './SoundRow';

/** The three sound kinds, each in its row, under their shared explanation. */
export function SoundBlock({ sounds, saving }: { sounds: NoticeSounds; saving: boolean }) {
  return (
    <div className={styles.soundBlock}>
      <div className={styles.soundHead}>
        <div className={styles.soundBlockTitle}>分类提示音</div>
        <div className={styles.notificationHint}>
          三类声音独立开关，关闭一种不影响其他提醒。 开关、选音、上传与恢复默认均点击下方「保存」后生效；支持 MP3 /
          WAV（最大 2MB），保存前及关闭后仍可试听。
        </div>
      </div>
      <div className={styles.rowList}>
        {SOUND_ROWS.map((spec) => (
          <SoundRow
            key={spec.kind}
            spec={spec}
            pending={sounds.pending}
            saving={saving}
            working={sounds.working}
            checking={sounds.checkingKind === spec.kind}
            playing={sounds.playingKind === spec.kind}
            onChoose={sounds.choose}
            onPlay={sounds.play}
            onPickFile={sounds.pickFile}
          />
        ))}
      </div>
    </div>
  );
}
