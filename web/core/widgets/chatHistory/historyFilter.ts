import { extractLinks } from '../../text/richText';
import { parseDate } from '../../text/time';
import type { HistoryFilter, HistoryMessage, HistoryRange } from './historyTypes';

const LINK_IN_TEXT = /(?:https?:\/\/|www\.)[^\s<>"'，。；、]+/gi;
const DAY_MS = 24 * 60 * 60 * 1000;
const textLike = (type: string | undefined) => type === undefined || type === 'text' || type === 'system';

const ownHtml = (message: HistoryMessage) => message.contentHtml;

/**
 * The links of a text message: those written in its text, then the targets of its HTML (read by
 * `htmlOf` where a host keeps its messages' HTML elsewhere than the drawer's field).
 */
export function historyLinks<M extends HistoryMessage>(
  message: M,
  htmlOf: (message: M) => string | undefined = ownHtml,
): string[] {
  if (!textLike(message.type)) return [];
  const written = Array.from(new Set(message.content.match(LINK_IN_TEXT) ?? []));
  return [...written, ...extractLinks(htmlOf(message) ?? message.content)];
}

/** The first millisecond of the range; none for all. */
export function rangeStart(range: HistoryRange, now: number): number | undefined {
  if (range === 'today') {
    const today = new Date(now);
    return new Date(today.getFullYear(), today.getMonth(), today.getDate()).getTime();
  }
  if (range === 'week') return now - 7 * DAY_MS;
  if (range === 'month') return now - 30 * DAY_MS;
  return undefined;
}

/** With a range, a message without a readable time counts as before it. */
export function isBeforeHistoryRange(message: HistoryMessage, range: HistoryRange, now: number = Date.now()): boolean {
  const start = rangeStart(range, now);
  if (start === undefined) return false;
  const at = parseDate(message.timestamp)?.getTime();
  return at === undefined || at < start;
}

export function matchesHistoryFilter(
  message: HistoryMessage,
  filter: HistoryFilter,
  range: HistoryRange,
  keyword: string,
  now: number = Date.now(),
): boolean {
  if (isBeforeHistoryRange(message, range, now)) return false;
  if ((filter === 'image' || filter === 'voice' || filter === 'video' || filter === 'file') && message.type !== filter)
    return false;
  if (filter === 'link' && historyLinks(message).length === 0) return false;
  if (filter === 'text' && !textLike(message.type)) return false;
  const wanted = keyword.trim().toLowerCase();
  if (!wanted) return true;
  return [message.content, message.contentHtml, message.attachment?.name, message.attachment?.url, message.time]
    .filter((value): value is string => Boolean(value))
    .join(' ')
    .toLowerCase()
    .includes(wanted);
}
