import { extractLinks } from '../../../core/text/richText';
import { parseDate } from '../../../core/text/time';
import { messageHtml } from './messageHtml';
import type { ChatAttachment, ChatMessage, MessageType } from './messageTypes';

export type HistoryFilter = 'all' | 'text' | 'image' | 'voice' | 'video' | 'file' | 'link';
export type HistoryRange = 'all' | 'today' | 'week' | 'month';

const LINK_IN_TEXT = /(?:https?:\/\/|www\.)[^\s<>"'，。；、]+/gi;
const DAY_MS = 24 * 60 * 60 * 1000;
const TEXT_LIKE = (type: MessageType | undefined) => type === undefined || type === 'text' || type === 'system';

/** The links of a text message: those written in its text, then those of its HTML. */
export function messageLinks(message: ChatMessage): string[] {
  if (!TEXT_LIKE(message.type)) return [];
  const written = Array.from(new Set(message.content.match(LINK_IN_TEXT) ?? []));
  return [...written, ...extractLinks(messageHtml(message) ?? message.content)];
}

/** The server's message type of a filter; none for all. */
export function historyTypeParam(filter: HistoryFilter): string | undefined {
  return filter === 'all' ? undefined : filter;
}

function rangeStart(range: HistoryRange, now: number): number | undefined {
  if (range === 'today') {
    const today = new Date(now);
    return new Date(today.getFullYear(), today.getMonth(), today.getDate()).getTime();
  }
  if (range === 'week') return now - 7 * DAY_MS;
  if (range === 'month') return now - 30 * DAY_MS;
  return undefined;
}

export function historyRangeParams(
  range: HistoryRange,
  now: number = Date.now(),
): { startAt: string; endAt: string } | undefined {
  const start = rangeStart(range, now);
  if (start === undefined) return undefined;
  return { startAt: new Date(start).toISOString(), endAt: new Date(now).toISOString() };
}

export function isBeforeHistoryRange(message: ChatMessage, range: HistoryRange, now: number = Date.now()): boolean {
  const start = rangeStart(range, now);
  if (start === undefined) return false;
  const at = parseDate(message.timestamp)?.getTime();
  return at === undefined || at < start;
}

export function matchesHistoryFilter(
  message: ChatMessage,
  filter: HistoryFilter,
  range: HistoryRange,
  keyword: string,
  now: number = Date.now(),
): boolean {
  if (isBeforeHistoryRange(message, range, now)) return false;
  if (
    (filter === 'image' || filter === 'voice' || filter === 'video' || filter === 'file') &&
    message.type !== filter
  ) {
    return false;
  }
  if (filter === 'link' && messageLinks(message).length === 0) return false;
  if (filter === 'text' && !TEXT_LIKE(message.type)) return false;
  const wanted = keyword.trim().toLowerCase();
  if (!wanted) return true;
  const haystack = [
    message.content,
    messageHtml(message),
    message.attachment?.name,
    message.attachment?.url,
    message.time,
  ]
    .filter((value): value is string => Boolean(value))
    .join(' ')
    .toLowerCase();
  return haystack.includes(wanted);
}

/** The row text of a sent attachment: "发送了图片：a.png". */
export function attachmentSentText(
  attachment: Pick<ChatAttachment, 'name'> & { mediaType?: string },
  type: string | undefined,
): string {
  const media = attachment.mediaType;
  let verb = '发送了文件';
  if (type === 'image' || media === 'image') verb = '发送了图片';
  else if (type === 'video' || media === 'video') verb = '发送了视频';
  else if (type === 'voice' || media === 'audio' || media === 'voice') verb = '发送了语音';
  return `${verb}：${attachment.name}`;
}
