import { MessageOutlined } from '@ant-design/icons';
import { notification } from 'antd';
import type { CSSProperties } from 'react';
import { isDesktopShell } from '../desktop';
import styles from './inAppNotices.module.css';

/** Five seconds on screen, then 800 ms for the widget to finish with it. */
export const IN_APP_NOTICE_DESTROY_MS = 5800;

interface NoticeEntry {
  version: number;
  timer?: ReturnType<typeof setTimeout>;
}

const notices = new Map<string, NoticeEntry>();
const STRIP_STYLE = { '--ondaro-message-notice-duration': '5s' } as CSSProperties;

export function closeInAppNotice(key: string): void {
  const entry = notices.get(key);
  // Each conversation opened closes its notices; the widget's holder draws again at every call,
  // so a key never shown (or closed already) leaves it alone.
  if (!entry) return;
  if (entry.timer !== undefined) clearTimeout(entry.timer);
  notices.delete(key);
  notification.destroy(key);
}

export function closeAllInAppNotices(): void {
  for (const key of [...notices.keys()]) closeInAppNotice(key);
}

/**
 * Shows (or refreshes in place) the page's notice under a key, with a strip that counts its five
 * seconds down. Answers what a click on it does: close it, then run onClick.
 */
export function showInAppNotice(
  title: string,
  body: string,
  key: string,
  onClick?: () => void,
): (() => void) | undefined {
  if (isDesktopShell) return onClick;
  const entry = notices.get(key) ?? { version: 0 };
  entry.version += 1;
  const { version } = entry;
  notices.set(key, entry);
  const clicked = () => {
    closeInAppNotice(key);
    onClick?.();
  };
  const closedByWidget = () => {
    if (notices.get(key)?.version === version) closeInAppNotice(key);
  };
  notification.open({
    key,
    placement: 'bottomRight',
    duration: 0,
    className: styles['ondaro-message-notice'],
    icon: (
      <span className={styles['ondaro-message-notice-icon']}>
        <MessageOutlined />
      </span>
    ),
    message: title,
    description: (
      <div key={version} className={styles['ondaro-message-notice-body']}>
        <div className={styles['ondaro-message-notice-text']}>{body}</div>
        <div className={styles['ondaro-message-notice-progress']} style={STRIP_STYLE}>
          <div className={styles['ondaro-message-notice-progressBar']} onAnimationEnd={closedByWidget} />
        </div>
      </div>
    ),
    onClick: clicked,
    onClose: closedByWidget,
  });
  if (entry.timer !== undefined) clearTimeout(entry.timer);
  entry.timer = setTimeout(() => {
    if (notices.get(key)?.version === version) closeInAppNotice(key);
  }, IN_APP_NOTICE_DESTROY_MS);
  return clicked;
}
