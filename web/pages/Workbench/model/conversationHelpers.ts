import { resolveChannel } from '../../../core/identity/channelRules';
import type { ChannelId } from '../../../core/tables/channels';
import { formatDateYmd, formatTimeHm, parseDate } from '../../../core/text/time';
import { isRecord, read, textOf } from '../../../core/records/readers';
import type { WorkbenchTab } from './conversationTypes';

/**
 * A short span of seconds: "--", "42s", "5m", "2h 5m". Not the clock-style elapsed time of
 * the web core, which takes a start and an end.
 */
export function formatDuration(seconds: number | null | undefined): string {
  if (seconds === null || seconds === undefined || !Number.isFinite(seconds) || seconds < 0) return '--';
  if (seconds < 60) return `${Math.floor(seconds)}s`;
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return `${minutes}m`;
  return `${Math.floor(minutes / 60)}h ${minutes % 60}m`;
}

export function secondsSince(time: unknown, now: number = Date.now()): number | undefined {
  const date = typeof time === 'string' || typeof time === 'number' ? parseDate(time) : null;
  if (!date) return undefined;
  return Math.max(0, Math.floor((now - date.getTime()) / 1000));
}

interface DayBounds {
  now: number;
  today: number;
  tomorrow: number;
  yesterday: number;
  year: number;
  nextYear: number;
  /** Labels by the minute they name: rows of one list share few minutes, and a label costs dates. */
  labels: Map<number, string>;
}

let lastBounds: DayBounds | undefined;
const MINUTE_MS = 60_000;
const MAX_LABELS = 4096;

/** The local day and year around `now`, as instants; a list labels all its rows against one `now`. */
function dayBounds(now: number): DayBounds {
  if (lastBounds?.now === now) return lastBounds;
  const today = new Date(now);
  const [year, month, day] = [today.getFullYear(), today.getMonth(), today.getDate()];
  lastBounds = {
    now,
    today: new Date(year, month, day).getTime(),
    tomorrow: new Date(year, month, day + 1).getTime(),
    yesterday: new Date(year, month, day - 1).getTime(),
    year: new Date(year, 0, 1).getTime(),
    nextYear: new Date(year + 1, 0, 1).getTime(),
    labels: new Map(),
  };
  return lastBounds;
}

function labelAt(date: Date, bounds: DayBounds): string {
  const at = date.getTime();
  if (at >= bounds.today && at < bounds.tomorrow) return formatTimeHm(date);
  if (at >= bounds.yesterday && at < bounds.today) return '昨天';
  if (at >= bounds.year && at < bounds.nextYear) return formatDateYmd(date).slice(5);
  return formatDateYmd(date);
}

/** A list row's time: "HH:MM" today, "昨天", "MM-DD" this year, else the full date (local time). */
export function listTimeLabel(time: unknown, now: number = Date.now()): string {
  if (time === null || time === undefined || time === '') return '';
  const bounds = dayBounds(now);
  // Zones are offset by whole minutes: every instant of a minute has that minute's label.
  const minute = typeof time === 'number' ? Math.floor(time / MINUTE_MS) : Number.NaN;
  const known = bounds.labels.get(minute);
  if (known !== undefined) return known;
  const date = typeof time === 'string' || typeof time === 'number' ? parseDate(time) : null;
  if (!date) return typeof time === 'string' ? time : '';
  const label = labelAt(date, bounds);
  if (Number.isFinite(minute)) {
    if (bounds.labels.size >= MAX_LABELS) bounds.labels.clear();
    bounds.labels.set(minute, label);
  }
  return label;
}

const searchParams = (query: string | URLSearchParams) =>
  typeof query === 'string' ? new URLSearchParams(query) : query;

export function tabFromSearch(query: string | URLSearchParams): WorkbenchTab {
  const tab = searchParams(query).get('tab');
  return tab === 'queue' || tab === 'recent' ? tab : 'mine';
}

export function conversationIdFromSearch(query: string | URLSearchParams): string {
  return searchParams(query).get('conversationId') ?? '';
}

export function visitorRecordStatus(visitor: unknown): string {
  return (textOf(read(visitor, 'status')) || textOf(read(visitor, 'visitorStatus'))).toLowerCase();
}

export function channelOrFallback(value: unknown, fallback: ChannelId = 'web'): ChannelId {
  return resolveChannel(value, { fallback });
}

export function numberOrUnset(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (typeof value !== 'string' || !value.trim()) return undefined;
  const number = Number(value);
  return Number.isFinite(number) ? number : undefined;
}

/** The agent may no longer see the conversation. */
export function isMissingConversationError(error: unknown): boolean {
  if (!isRecord(error) && !(error instanceof Error)) return false;
  const status = Number((error as { status?: unknown }).status);
  return status === 403 || status === 404;
}
