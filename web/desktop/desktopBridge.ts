import type { DesktopBridge } from '../core/desktopPort/bridgeTypes';
import type { NimbrelApi } from './nimbrel';
import { subscribeNotificationOpen, type ActivationRecord } from './notificationOpen';
import { createOverlayIconSource, type OverlayIconSource } from './overlayIcon';
import type { DesktopPlatform } from '../core/desktopPort';
import { readTrayStatusChange, TRAY_STATUS_CHANGE_EVENT } from './trayRequest';
import { DOWNLOAD_FINISHED_EVENT, readDownloadOutcome } from './downloadOutcome';
import { createUnreadBadge } from './unreadBadge';

/** The facade inside the shell: each member is a shell command or an operation on this window. */
export function createDesktopVariant(
  api: NimbrelApi,
  platform: DesktopPlatform,
  overlayIcon: OverlayIconSource = createOverlayIconSource(),
): DesktopBridge {
  const win = api.currentWindow;
  const command = async (name: string, args?: Record<string, unknown>) => {
    await api.invoke(name, args);
  };
  const activations: ActivationRecord = { lastHandled: 0 };
  const setUnreadBadge = createUnreadBadge(win, platform, overlayIcon);
  let lastTitlebarColor = '';

  return {
    isDesktop: true,
    platform,
    minimize: () => win.minimize(),
    toggleMaximize: () => win.toggleMaximize(),
    close: () => win.close(),
    isMaximized: () => win.isMaximized(),
    isAlwaysOnTop: () => win.isAlwaysOnTop(),
    setAlwaysOnTop: (on) => win.setAlwaysOnTop(on),
    startDragging: () => win.startDragging(),
    onMaximizeChange: (callback) =>
      win.onResized(() => {
        win.isMaximized().then(callback, () => undefined);
      }),
    // The shell already keeps the window open (a close hides it); the page only gets told.
    onCloseRequested: (callback) =>
      win.onCloseRequested(() => {
        // Nothing waits for the page's handler: it reports its own failures.
        void callback();
      }),
    getWindowState: async () => {
      const [focused, minimized, visible] = await Promise.all([win.isFocused(), win.isMinimized(), win.isVisible()]);
      return { focused, minimized, visible };
    },
    notify: ({ title, body, conversationId, notificationScope, expiresAtMs }) =>
      command('notify', { title, body: body ?? '', conversationId, notificationScope, expiresAtMs }),
    onNotificationOpen: (scope, handler) => subscribeNotificationOpen(api, activations, scope, handler),
    discardPendingNotificationOpen: async (scope) => {
      const notificationScope = scope.trim();
      if (notificationScope) await command('discard_pending_notification_open', { notificationScope });
    },
    clearConversationNotifications: (conversationId) => command('clear_conversation_notifications', { conversationId }),
    clearMessageNotifications: () => command('clear_message_notifications'),
    setUnreadBadge,
    playNoticeSound: (kind = 'message', preset) => command('play_notice_sound', { kind, preset: preset ?? null }),
    saveNoticeSound: (kind, bytes) => command('save_notice_sound', { kind, data: Array.from(bytes) }),
    resetNoticeSound: (kind) => command('reset_notice_sound', { kind }),
    setTitlebarColor: async (hex) => {
      const color = String(hex ?? '')
        .trim()
        .toUpperCase();
      if (!color || color === lastTitlebarColor) return;
      lastTitlebarColor = color;
      try {
        await command('set_titlebar_color', { hex: color });
      } catch (error) {
        lastTitlebarColor = '';
        throw error;
      }
    },
    speakNotice: (text) => command('speak_notice', { text }),
    reportStatus: (status, loggedIn, trayState) => command('report_status', { status, loggedIn, trayState }),
    onTrayStatusChange: (callback) =>
      api.listen(TRAY_STATUS_CHANGE_EVENT, (payload) => {
        const request = readTrayStatusChange(payload);
        if (request) callback(request);
      }),
    completeTrayAction: (request, error) =>
      command('complete_tray_action', { scope: request.scope, requestId: request.requestId, error: error || null }),
    logDiagnostic: (event, detail = {}) => command('log_diagnostic', { payload: { event, detail } }),
    onDownloadFinished: (callback) =>
      api.listen(DOWNLOAD_FINISHED_EVENT, (payload) => {
        const outcome = readDownloadOutcome(payload);
        if (outcome) callback(outcome);
      }),
  };
}
