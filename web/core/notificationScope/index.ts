export { buildNotificationScope, toTrimmedText } from './notificationScope';
export type { NotificationScopeParts } from './notificationScope';
export {
  RECONNECT_SUMMARY_ID,
  WORKBENCH_NOTIFICATION_OPEN_EVENT,
  clearWorkbenchOpen,
  createOpenGeneration,
  isSameConversation,
  resolveNotificationOpen,
  stashWorkbenchOpen,
  takeWorkbenchOpen,
  workbenchConversationPath,
} from './notificationOpenRouting';
export type { NotificationOpenRoute, OpenGeneration, WorkbenchOpenDetail } from './notificationOpenRouting';
