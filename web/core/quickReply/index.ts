export { QuickReplyPanel } from './QuickReplyPanel';
export type { QuickReplyPanelProps, ReplySelect } from './QuickReplyPanel';
export type { SaveSpreadsheet } from './libraryTypes';
