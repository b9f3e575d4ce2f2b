const MAX_LIFE_MS = 60_000;

interface OpenNotification {
  notification: Notification;
  timer: ReturnType<typeof setTimeout>;
}

const open = new Map<string, OpenNotification>();

function notificationApi(): typeof Notification | undefined {
  return typeof window === 'undefined' ? undefined : window.Notification;
}

export function closeBrowserNotification(conversationId: string): void {
  const entry = open.get(conversationId);
  if (!entry) return;
  open.delete(conversationId);
  clearTimeout(entry.timer);
  entry.notification.close();
}

export function closeAllBrowserNotifications(): void {
  for (const id of [...open.keys()]) closeBrowserNotification(id);
}

/** A system notification from the browser, one per conversation, gone when the notice expires. */
export function showBrowserNotification(
  title: string,
  body: string,
  conversationId: string,
  expiresAtMs: number,
  onClick?: () => void,
): void {
  const Api = notificationApi();
  if (!Api || Api.permission !== 'granted') return;
  const remaining = expiresAtMs - Date.now();
  if (remaining <= 0) return;
  closeBrowserNotification(conversationId);
  try {
    const notification = new Api(title, { body, tag: `ondaro-message-${conversationId}` });
    const entry: OpenNotification = {
      notification,
      timer: setTimeout(() => closeBrowserNotification(conversationId), Math.min(remaining, MAX_LIFE_MS)),
    };
    open.set(conversationId, entry);
    notification.onclick = () => {
      clearTimeout(entry.timer);
      if (open.get(conversationId) === entry) open.delete(conversationId);
      window.focus();
      onClick?.();
      notification.close();
    };
    notification.onclose = () => {
      clearTimeout(entry.timer);
      if (open.get(conversationId) === entry) open.delete(conversationId);
    };
  } catch {
    // A browser that refuses to create it shows the in-app notice alone.
  }
}

/** Asks for the permission once, while the agent has neither granted nor denied it. */
export async function requestBrowserNotificationPermission(): Promise<void> {
  const Api = notificationApi();
  if (!Api || Api.permission !== 'default') return;
  try {
    await Api.requestPermission();
  } catch {
    // The settings are saved whatever the answer.
  }
}
