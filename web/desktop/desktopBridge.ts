import type { DesktopBridge } from '../core/desktopPort/bridgeTypes';
import type { NimbrelApi } from './nimbrel';
import { subscribeNotificationOpen, type ActivationRecord } from './notificationOpen';
import { createOverlayIconSource, type OverlayIconSource } from './overlayIcon';
import type { DesktopPlatform } from '../core/desktopPort';
import { readTrayStatusChange } from './trayRequest';
import { readDownloadOutcome } from './downloadOutcome';
import { SHELL_COMMANDS, SHELL_EVENTS } from '../core/desktopPort/shellSeam';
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
      command(SHELL_COMMANDS.notify, { title, body: body ?? '', conversationId, notificationScope, expiresAtMs }),
    onNotificationOpen: (scope, handler) => subscribeNotificationOpen(api, activations, scope, handler),
    discardPendingNotificationOpen: async (scope) => {
      const notificationScope = scope.trim();
      if (notificationScope) await command(SHELL_COMMANDS.discardPendingNotificationOpen, { notificationScope });
    },
    clearConversationNotifications: (conversationId) =>
      command(SHELL_COMMANDS.clearConversationNotifications, { conversationId }),
    clearMessageNotifications: () => command(SHELL_COMMANDS.clearMessageNotifications),
    setUnreadBadge,
    playNoticeSound: (kind = 'message', preset) =>
      command(SHELL_COMMANDS.playNoticeSound, { kind, preset: preset ?? null }),
    saveNoticeSound: (kind, bytes) => command(SHELL_COMMANDS.saveNoticeSound, { kind, data: Array.from(bytes) }),
    resetNoticeSound: (kind) => command(SHELL_COMMANDS.resetNoticeSound, { kind }),
    setTitlebarColor: async (hex) => {
      const color = String(hex ?? '')
        .trim()
        .toUpperCase();
      if (!color || color === lastTitlebarColor) return;
      lastTitlebarColor = color;
      try {
        await command(SHELL_COMMANDS.setTitlebarColor, { hex: color });
      } catch (error) {
        lastTitlebarColor = '';
        throw error;
      }
    },
    speakNotice: (text) => command(SHELL_COMMANDS.speakNotice, { text }),
    reportStatus: (status, loggedIn, trayState) =>
      command(SHELL_COMMANDS.reportStatus, { status, loggedIn, trayState }),
    onTrayStatusChange: (callback) =>
      api.listen(SHELL_EVENTS.trayStatusChangeRequested, (payload) => {
        const request = readTrayStatusChange(payload);
        if (request) callback(request);
      }),
    completeTrayAction: (request, error) =>
      command(SHELL_COMMANDS.completeTrayAction, {
        scope: request.scope,
        requestId: request.requestId,
        error: error || null,
      }),
    logDiagnostic: (event, detail = {}) => command(SHELL_COMMANDS.logDiagnostic, { payload: { event, detail } }),
    onDownloadFinished: (callback) =>
      api.listen(SHELL_EVENTS.downloadFinished, (payload) => {
        const outcome = readDownloadOutcome(payload);
        if (outcome) callback(outcome);
      }),
  };
}
