import { epochNanos, plainUtcMillis } from '../../../core/text/exactTime';
import { parseDate, toMillis } from '../../../core/text/time';

/** Milliseconds since 1970 of a time text or number; missing or unreadable counts 0. */
export function millisOf(value: unknown): number {
  if (typeof value === 'string') {
    // Server times are mostly plain UTC texts: read without building a Date.
    const plain = plainUtcMillis(value);
    if (!Number.isNaN(plain)) return plain;
  }
  if (typeof value === 'string' || typeof value === 'number' || value instanceof Date) return toMillis(value);
  return 0;
}

/** The exact instant of a server time text, to the nanosecond; anything else counts 0. */
export function nanosOf(value: unknown): bigint {
  return typeof value === 'string' ? epochNanos(value) : 0n;
}

/** Already in the form `toISOString` writes, on a day that every month has: nothing to convert. */
const PLAIN_ISO = /^\d{4}-(?:0[1-9]|1[0-2])-(?:0[1-9]|1\d|2[0-8])T(?:[01]\d|2[0-3]):[0-5]\d:[0-5]\d\.\d{3}Z$/;

/** ISO 8601 with milliseconds, or unset when missing or unreadable. */
export function isoTimeOrUnset(value: unknown): string | undefined {
  if (typeof value === 'string' && PLAIN_ISO.test(value)) return value;
  if (typeof value !== 'string' && typeof value !== 'number' && !(value instanceof Date)) return undefined;
  return parseDate(value)?.toISOString();
}

/**
 * A server time kept as the server wrote it (trimmed), so that its sub-millisecond digits
 * still decide later comparisons; a non-text value becomes ISO or unset.
 */
export function rawTimeText(value: unknown): string | undefined {
  if (typeof value === 'string' && value.trim()) return value.trim();
  return isoTimeOrUnset(value);
}

const UTC8_OFFSET_MS = 8 * 60 * 60 * 1000;
const DAY_MS = 24 * 60 * 60 * 1000;

/** The number of the calendar day in UTC+8, whatever the machine's zone. */
export function utc8DayNumber(millis: number): number {
  return Math.floor((millis + UTC8_OFFSET_MS) / DAY_MS);
}
