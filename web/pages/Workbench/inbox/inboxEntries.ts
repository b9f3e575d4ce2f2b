import { SUPPORT_INBOX_ID, SYSTEM_INBOX_ID } from '../store/inboxIds';

export interface SystemInboxEntry {
  id: string;
  title: string;
  description: string;
  unread: number;
  /** The newest message's receipt time as the server gave it; empty without messages. */
  receivedAt: string;
  /** The newest message's receipt time, in milliseconds; 0 without messages. */
  sortAt: number;
  tone: 'system';
}

export interface SupportInboxEntry {
  id: string;
  title: string;
  description: string;
}

/** The system inbox before its messages are loaded: no unread, the generic description. */
export const emptySystemInboxEntry: SystemInboxEntry = {
  id: SYSTEM_INBOX_ID,
  title: '系统消息',
  description: '系统推送的通知消息',
  unread: 0,
  receivedAt: '',
  sortAt: 0,
  tone: 'system',
};

export const supportInboxEntry: SupportInboxEntry = {
  id: SUPPORT_INBOX_ID,
  title: 'Velmora客服',
  description: '固定在线咨询',
};
