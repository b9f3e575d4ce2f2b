import type { DesktopBridge, WindowState } from './bridgeTypes';

const done = () => Promise.resolve();
const noSubscription = () => Promise.resolve(() => undefined);

function browserWindowState(): WindowState {
  if (typeof document === 'undefined') return { focused: false, minimized: false, visible: false };
  return { focused: document.hasFocus(), minimized: false, visible: document.visibilityState === 'visible' };
}

/** The facade in an ordinary browser: nothing to reach, every member resolves at once. */
export const browserBridge: DesktopBridge = Object.freeze({
  isDesktop: false,
  platform: 'web',
  minimize: done,
  toggleMaximize: done,
  close: done,
  isMaximized: () => Promise.resolve(false),
  isAlwaysOnTop: () => Promise.resolve(false),
  setAlwaysOnTop: done,
  startDragging: done,
  onMaximizeChange: noSubscription,
  onCloseRequested: noSubscription,
  getWindowState: () => Promise.resolve(browserWindowState()),
  notify: done,
  onNotificationOpen: noSubscription,
  discardPendingNotificationOpen: done,
  clearConversationNotifications: done,
  clearMessageNotifications: done,
  setUnreadBadge: done,
  playNoticeSound: done,
  saveNoticeSound: done,
  resetNoticeSound: done,
  setTitlebarColor: done,
  speakNotice: done,
  reportStatus: done,
  onTrayStatusChange: noSubscription,
  completeTrayAction: done,
  logDiagnostic: done,
  onDownloadFinished: noSubscription,
});
