import { toTrimmedText } from './notificationScope';

/** The in-page event that hands an open to the workbench already on screen. */
export const WORKBENCH_NOTIFICATION_OPEN_EVENT = 'ondaro:open-conversation-from-notification';
/** The notice "连接已恢复" opens the conversation list, not a conversation. */
export const RECONNECT_SUMMARY_ID = 'reconnect-summary';

const WORKBENCH_PATH = '/workbench';
const WORKBENCH_LIST_PATH = '/workbench?tab=mine';

export type NotificationOpenRoute =
  { type: 'route'; conversationId: string; path: string } | { type: 'workbench-event'; conversationId: string };

export interface WorkbenchOpenDetail {
  conversationId: string;
  notificationScope: string;
}

export function workbenchConversationPath(conversationId: string): string {
  return `${WORKBENCH_LIST_PATH}&conversationId=${encodeURIComponent(conversationId)}`;
}

/** Where an open leads from the current page; nothing for an empty id. */
export function resolveNotificationOpen(
  pathname: string | undefined,
  conversationId: unknown,
): NotificationOpenRoute | undefined {
  const id = toTrimmedText(conversationId);
  if (!id) return undefined;
  if (id === RECONNECT_SUMMARY_ID) return { type: 'route', conversationId: id, path: WORKBENCH_LIST_PATH };
  if ((pathname ?? '').replace(/\/+$/, '') === WORKBENCH_PATH) return { type: 'workbench-event', conversationId: id };
  return { type: 'route', conversationId: id, path: workbenchConversationPath(id) };
}

export function isSameConversation(currentId: unknown, nextId: unknown): boolean {
  const next = toTrimmedText(nextId);
  return next !== '' && next === toTrimmedText(currentId);
}

// One open waits here for a workbench that was not listening yet; memory only.
let pendingOpen: WorkbenchOpenDetail | null = null;

export function stashWorkbenchOpen(conversationId: unknown, notificationScope: unknown): void {
  const id = toTrimmedText(conversationId);
  const scope = toTrimmedText(notificationScope);
  pendingOpen = id && scope ? { conversationId: id, notificationScope: scope } : null;
}

/** The waiting open's id when it belongs to this scope, else ""; the slot is emptied either way. */
export function takeWorkbenchOpen(notificationScope: unknown): string {
  const open = pendingOpen;
  pendingOpen = null;
  return open && open.notificationScope === toTrimmedText(notificationScope) ? open.conversationId : '';
}

export function clearWorkbenchOpen(): void {
  pendingOpen = null;
}

export interface OpenGeneration {
  begin(): number;
  invalidate(): void;
  isCurrent(generation: number): boolean;
}

/** Lets the workbench drop the result of an open that a later one has overtaken. */
export function createOpenGeneration(): OpenGeneration {
  let counter = 0;
  return {
    begin: () => (counter += 1),
    invalidate: () => {
      counter += 1;
    },
    isCurrent: (generation) => generation === counter,
  };
}
