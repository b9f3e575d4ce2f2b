import { trimmedString } from '../core/records/readers';
const FRESH_PAST_MS = 60_000;
const FRESH_FUTURE_MS = 300_000;
const NOTICE_LIFE_MS = 60_000;

export type NoticeTime = number | string | null | undefined;

/** Milliseconds since 1970 of a finite number or an ISO 8601 text; undefined for anything else. */
export function readNoticeTime(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (typeof value !== 'string' || !value.trim()) return undefined;
  const millis = Date.parse(value.trim());
  return Number.isNaN(millis) ? undefined : millis;
}

export interface Freshness {
  ageMs: number;
  expiresAtMs: number;
  goesAhead: boolean;
}

/** Age and expiry of an event from the first readable of its times, else now. */
export function noticeFreshness(times: readonly unknown[], now: number): Freshness {
  let eventTime = now;
  for (const time of times) {
    const read = readNoticeTime(time);
    if (read !== undefined) {
      eventTime = read;
      break;
    }
  }
  const ageMs = now - eventTime;
  const expiresAtMs = Math.min(now, eventTime) + NOTICE_LIFE_MS;
  const fresh = ageMs <= FRESH_PAST_MS && ageMs >= -FRESH_FUTURE_MS;
  return { ageMs, expiresAtMs, goesAhead: fresh && expiresAtMs > now };
}

const hashPart = (value: unknown) =>
  value === undefined || value === null || value === '' || value === 0 || value === false ? '' : String(value);

/** 32-bit FNV-1a over UTF-16 code units, as 8 hex digits: the id of a message that has none. */
export function fallbackNoticeHash(parts: readonly unknown[]): string {
  const text = parts.map(hashPart).join('|');
  let hash = 2166136261;
  for (let i = 0; i < text.length; i += 1) hash = Math.imul(hash ^ text.charCodeAt(i), 16777619) >>> 0;
  return hash.toString(16).padStart(8, '0');
}

/** The de-duplication key: scope, kind part and id part. */
export function noticeKey(scope: unknown, kindPart: string, idPart: string): string {
  return [trimmedString(scope) || 'default', kindPart, idPart].join(':');
}

/** Message text for a notice: one line, at most 80 code units. */
export function noticeBodyText(content: unknown): string {
  const text = (content === undefined || content === null ? '' : String(content)).replace(/\s+/g, ' ').trim();
  if (!text) return '发来一条新消息';
  return text.length > NOTICE_TEXT_LIMIT ? `${cutAtCharacter(text, NOTICE_TEXT_LIMIT)}...` : text;
}

const NOTICE_TEXT_LIMIT = 80;

/** At most `limit` code units, never half of a surrogate pair (an emoji cut in two shows as "�"). */
function cutAtCharacter(text: string, limit: number): string {
  const last = text.charCodeAt(limit - 1);
  return text.slice(0, last >= 0xd800 && last <= 0xdbff ? limit - 1 : limit);
}
