export type DateInput = Date | number | string | null | undefined;

const EM_DASH = '\u2014';

/** Reads a date, a number of milliseconds since 1970 or a date text; anything unreadable is null. */
export function parseDate(value: DateInput): Date | null {
  if (value === null || value === undefined || value === '') return null;
  const date = value instanceof Date ? value : new Date(typeof value === 'number' ? value : String(value));
  return Number.isNaN(date.getTime()) ? null : date;
}

const pad = (n: number) => String(n).padStart(2, '0');
const hm = (d: Date) => `${pad(d.getHours())}:${pad(d.getMinutes())}`;
const md = (d: Date) => `${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;

export function formatDateYmd(date: Date): string {
  return `${date.getFullYear()}-${md(date)}`;
}

/** Applies a format; an unreadable text comes back as written, anything else gives the fallback. */
function formatWith<F>(value: DateInput, fallback: F, format: (d: Date) => string): string | F {
  const date = parseDate(value);
  if (date) return format(date);
  return typeof value === 'string' && value !== '' ? value : fallback;
}

export function formatTimeHm(value: DateInput): string {
  return formatWith(value, '', hm);
}

export function formatDateTime<F = undefined>(value: DateInput, fallback?: F): string | F | undefined {
  return formatWith(value, fallback, (d) => `${formatDateYmd(d)} ${hm(d)}`);
}

export function formatMonthDayTime(value: DateInput, fallback: string = EM_DASH): string {
  return formatWith(value, fallback, (d) => `${md(d)} ${hm(d)}`);
}

export function formatRelativeDay(value: DateInput, fallback: string = EM_DASH): string {
  return formatWith(value, fallback, (d) => {
    const today = new Date();
    const sameDay = d.toDateString() === today.toDateString();
    return sameDay ? `今天 ${hm(d)}` : `${md(d)} ${hm(d)}`;
  });
}

/** ISO 8601 in UTC with milliseconds; an unreadable text is answered unchanged. */
export function toIsoString(value: DateInput): string {
  return formatWith(value, '', (d) => d.toISOString());
}

export function toMillis(value: DateInput): number {
  return parseDate(value)?.getTime() ?? 0;
}

export interface DurationOptions {
  compact?: boolean;
  fallback?: string;
}

/** Elapsed time "HH:MM:SS", or "MM:SS" in compact form under one hour. */
export function formatDuration(start: DateInput, end: DateInput = Date.now(), options: DurationOptions = {}): string {
  const from = parseDate(start);
  if (!from) return options.fallback ?? EM_DASH;
  const to = parseDate(end) ?? new Date();
  const seconds = Math.max(0, Math.floor((to.getTime() - from.getTime()) / 1000));
  const hours = Math.floor(seconds / 3600);
  const minutes = Math.floor((seconds % 3600) / 60);
  const rest = seconds % 60;
  return options.compact && hours === 0 ? `${pad(minutes)}:${pad(rest)}` : `${pad(hours)}:${pad(minutes)}:${pad(rest)}`;
}
