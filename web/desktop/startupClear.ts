import { errorText } from './errorText';
import type { NimbrelApi } from './nimbrel';
import { SHELL_COMMANDS } from '../core/desktopPort/shellSeam';

export const STARTUP_CLEAR_FAILED = 'notification.windows_startup_clear_failed';
export const STARTUP_CLEAR_RETRY_MS = 250;

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * Clears the toasts an earlier run left behind: two attempts 250 ms apart, each failure logged.
 * Never fails: a stale toast is better than a page without its bridge.
 */
export async function clearToastsAtStartup(api: Pick<NimbrelApi, 'invoke'>): Promise<void> {
  for (let attempt = 1; attempt <= 2; attempt += 1) {
    try {
      await api.invoke(SHELL_COMMANDS.clearMessageNotifications);
      return;
    } catch (error) {
      await api
        .invoke(SHELL_COMMANDS.logDiagnostic, {
          payload: { event: STARTUP_CLEAR_FAILED, detail: { attempt, error: errorText(error) } },
        })
        .catch(() => undefined);
    }
    if (attempt === 1) await wait(STARTUP_CLEAR_RETRY_MS);
  }
}
