import { clearWorkbenchOpen } from '../../core/notificationScope';
import { getDesktopBridge } from '../../desktop';
import { clearAllNotices } from '../../notify';

/**
 * Clears what a sign-in leaves behind for its scope: the workbench's pending in-page open, every
 * notice and toast, and the shell's pending toast open, so nothing of the old scope survives into
 * the login page. Never rejects: each clearing of the shell keeps its own failure.
 */
export async function clearScopeNotices(scope: string): Promise<void> {
  clearWorkbenchOpen();
  const discard = getDesktopBridge()
    .then((bridge) => bridge.discardPendingNotificationOpen(scope))
    .catch(() => undefined);
  await Promise.all([clearAllNotices(), discard]);
}
