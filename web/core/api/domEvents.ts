export const BADGES_REFRESH_EVENT = 'ondaro:workbench-badges-refresh';
export const OPEN_SYSTEM_MESSAGES_EVENT = 'ondaro:open-system-messages';

/** Asks the presence store to reload the navigation badges after a change that moves them. */
export function requestBadgeRefresh(): void {
  if (typeof window === 'undefined') return;
  window.dispatchEvent(new Event(BADGES_REFRESH_EVENT));
}
