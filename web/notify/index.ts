export { requestBrowserNotificationPermission } from './browserNotices';
export { readNoticePreferences, saveNoticePreferences, type NoticePreferences } from './noticePreferences';
export {
  canShellRaiseNotices,
  clearAllNotices,
  dismissConversationNotices,
  isWorkbenchNoticeOwner,
  notifyConversationEvent,
  notifyIncomingMessage,
  registerNoticeForeground,
  type ConversationNoticeRequest,
  type MessageNoticeRequest,
} from './noticeService';
export {
  invalidateNoticeSoundKind,
  playNotice,
  previewNoticeSoundFile,
  readCustomNoticeSoundNames,
  saveCustomNoticeSound,
  setNoticeSoundSelection,
  testNoticeSound,
} from './noticeSounds';
export {
  getNoticeSoundSelection,
  isNoticeSoundSelectionSupported,
  noticeSoundPresets,
  normalizeNoticeSoundSelection,
  readNoticeSoundSelections,
  resolveNoticeSoundSelection,
} from './noticeSoundSelections';
export { installAudioUnlock } from './pageAudio';
export { batchNoticeWrites } from './processedNotices';
export { validateNoticeSoundFile } from './soundFileChecks';
