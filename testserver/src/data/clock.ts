/**
 * The test server's clock: real time plus an offset that a test may set, so the demo data
 * ("today's" conversations, visitors on line now) is there on any day and reproducible.
 */
export interface ServerClock {
  /** Added to the real time. */
  offsetMs: number;
  /** The time the data set was seeded at. */
  seededAt: number;
}

export function nowMs(clock: ServerClock): number {
  return Date.now() + clock.offsetMs;
}

/**
 * An ISO 8601 UTC time with nine fraction digits, as the platform writes them; `subMs` gives
 * the six digits below the millisecond (0 to 999999), so times can differ by a nanosecond.
 */
export function isoNanos(ms: number, subMs = 0): string {
  const base = new Date(Math.floor(ms)).toISOString(); // 2026-01-01T00:00:00.000Z
  const digits = String(Math.max(0, Math.min(999999, Math.floor(subMs)))).padStart(6, '0');
  return `${base.slice(0, -1)}${digits}Z`;
}

export function nowIso(clock: ServerClock, subMs = 0): string {
  return isoNanos(nowMs(clock), subMs);
}

const DAY_MS = 86400000;
const UTC8_MS = 8 * 3600000;

/** The start of the calendar day in UTC+8 (the platform's day) that holds `ms`. */
export function dayStartUtc8(ms: number): number {
  return Math.floor((ms + UTC8_MS) / DAY_MS) * DAY_MS - UTC8_MS;
}

/**
 * A time `minutes` before `base` that is still on base's UTC+8 day: close to midnight the
 * times are squeezed into the part of the day that has passed, keeping their order.
 */
export function earlierToday(base: number, minutes: number): number {
  const dayStart = dayStartUtc8(base);
  return Math.max(base - minutes * 60000, dayStart + (base - dayStart) / (1 + minutes));
}

/** A calendar date "YYYY-MM-DD" in UTC+8. */
export function dateUtc8(ms: number): string {
  return new Date(ms + UTC8_MS).toISOString().slice(0, 10);
}
