import type { NimbrelWindow } from './nimbrel';
import type { OverlayIconSource } from './overlayIcon';
import { badgeText } from '../core/text/badgeText';
import type { DesktopPlatform } from '../core/desktopPort';
import { createSerialQueue } from './serialQueue';

/** max(0, integer part) of a finite number; anything else is 0. */
export function normalizeUnreadCount(count: unknown): number {
  const value = Number(count);
  return Number.isFinite(value) ? Math.max(0, Math.trunc(value)) : 0;
}

const succeeded = (operation: Promise<void>) =>
  operation.then(
    () => true,
    () => false,
  );

const readOrFalse = (read: Promise<boolean>) => read.catch(() => false);

/**
 * Keeps the window's unread badge in step with the count. A count is remembered only once the
 * badge shows it (or the platform has nothing to show), so a failed attempt is tried again by the
 * next call with the same count. Calls run one after another so badges never land out of order.
 */
export function createUnreadBadge(window: NimbrelWindow, platform: DesktopPlatform, overlayIcon: OverlayIconSource) {
  let shownCount: number | undefined;
  const enqueue = createSerialQueue();

  /** Sets the badge itself; true when it now shows the count. A thrown error is a real failure. */
  const showBadge = async (count: number): Promise<boolean> => {
    if (platform === 'windows') {
      if (count === 0) return succeeded(window.setOverlayIcon(null));
      const icon = await overlayIcon(count);
      if (icon) await window.setOverlayIcon(icon);
      return true;
    }
    if (platform === 'macos') return succeeded(window.setBadgeLabel(count > 0 ? badgeText(count) : null));
    return succeeded(window.setBadgeCount(count > 0 ? count : null));
  };

  const askForAttention = async (count: number, previous: number) => {
    if (platform === 'macos') return;
    if (count === 0) {
      await window.requestUserAttention(null).catch(() => undefined);
      return;
    }
    if (count <= previous) return;
    const [focused, minimized] = await Promise.all([
      readOrFalse(window.isFocused()),
      readOrFalse(window.isMinimized()),
    ]);
    if (!focused || minimized) await window.requestUserAttention('informational').catch(() => undefined);
  };

  return (rawCount: unknown): Promise<void> =>
    enqueue(async () => {
      const count = normalizeUnreadCount(rawCount);
      if (count === shownCount) return;
      const previous = shownCount ?? 0;
      if (await showBadge(count)) shownCount = count;
      await askForAttention(count, previous);
    });
}
