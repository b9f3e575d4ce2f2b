import {
  resolveNotificationOpen,
  stashWorkbenchOpen,
  WORKBENCH_NOTIFICATION_OPEN_EVENT,
} from '../../core/notificationScope';
import type { DesktopBridge, NotificationOpen } from '../../core/desktopPort/bridgeTypes';

export interface NotificationOpenDeps {
  getBridge(): Promise<DesktopBridge>;
  pathname(): string;
  navigate(path: string): void;
  dismiss(conversationId: string): void;
  focusWindow(): void;
  logDiagnostic(event: string, detail: Record<string, unknown>): void;
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error ?? '')) || 'unknown';

/**
 * Turns clicked toasts of one scope into opened conversations. Answers the disposer, which stops
 * listening and discards the scope's pending open in the shell.
 */
export function listenForNotificationOpens(scope: string, deps: NotificationOpenDeps): () => void {
  let disposed = false;
  let unsubscribe: (() => void) | undefined;
  const handle = (open: NotificationOpen) => {
    if (disposed) throw new Error('notification listener disposed');
    if (open.notificationScope !== scope) return;
    const target = resolveNotificationOpen(deps.pathname(), open.conversationId);
    if (!target) return;
    deps.dismiss(target.conversationId);
    if (target.type === 'workbench-event') {
      stashWorkbenchOpen(target.conversationId, scope);
      window.dispatchEvent(
        new CustomEvent(WORKBENCH_NOTIFICATION_OPEN_EVENT, {
          detail: { conversationId: target.conversationId, notificationScope: scope },
        }),
      );
    } else {
      deps.navigate(target.path);
    }
    deps.focusWindow();
  };
  const bridge = deps.getBridge();
  void bridge
    .then(async (current) => {
      if (!current.isDesktop || disposed) return;
      const stop = await current.onNotificationOpen(scope, handle);
      if (disposed) stop();
      else unsubscribe = stop;
    })
    .catch((error: unknown) => deps.logDiagnostic('notification.open_listener_failed', { error: errorText(error) }));
  return () => {
    disposed = true;
    unsubscribe?.();
    void bridge.then((current) => current.discardPendingNotificationOpen(scope)).catch(() => undefined);
  };
}
