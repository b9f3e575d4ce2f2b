import type { SystemMessage } from '../../../core/api/client/workbench';
import { htmlToText } from '../../../core/text/richText';
import { emptySystemInboxEntry, type SystemInboxEntry } from './inboxEntries';

export const SYSTEM_PAGE_SIZE = 30;

const timeOf = (message: SystemMessage) => {
  const time = Date.parse(message.receivedAt ?? '');
  return Number.isFinite(time) ? time : 0;
};

export const isUnread = (message: SystemMessage) => message.unread === true || message.status !== 'read';

/** Newest first, by receipt time. */
export const newestFirst = (messages: readonly SystemMessage[]) => [...messages].sort((a, b) => timeOf(b) - timeOf(a));

/** The list entry for the loaded page: the newest message's text and time, the page's unread count. */
export function systemEntryOf(messages: readonly SystemMessage[]): SystemInboxEntry {
  const newest = newestFirst(messages)[0];
  if (!newest) return emptySystemInboxEntry;
  const description =
    htmlToText(newest.content).trim() || (newest.title ?? '').trim() || emptySystemInboxEntry.description;
  return {
    ...emptySystemInboxEntry,
    description,
    unread: messages.filter(isUnread).length,
    receivedAt: newest.receivedAt ?? '',
    sortAt: timeOf(newest),
  };
}

/** The pager's total: the pages before, this page's messages, and one more while the server has more. */
export const pagerTotal = (page: number, shown: number, hasMore: boolean) =>
  (page - 1) * SYSTEM_PAGE_SIZE + shown + (hasMore ? 1 : 0);

export const pagerText = (total: number, [first, last]: [number, number], hasMore: boolean) =>
  hasMore ? `${first}-${last} / 更多` : `共 ${total} 条`;

const pad = (value: number) => String(value).padStart(2, '0');

/** "YYYY-MM-DD HH:mm" in local time; empty when missing or invalid. */
export function messageTime(value: string | undefined): string {
  const date = new Date(value ?? '');
  if (!value || Number.isNaN(date.getTime())) return '';
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())} ${pad(date.getHours())}:${pad(date.getMinutes())}`;
}
