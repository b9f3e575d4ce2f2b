/**
 * Exact instants of the server's ISO 8601 times. The server writes nanoseconds, which
 * neither Date nor a double can hold, so instants are kept as bigint nanoseconds.
 */
const ZONED_FRACTION = /T\d{2}:\d{2}:\d{2}(?:\.(\d+))?(z|[+-]\d{2}:\d{2})$/i;
const NANOS_PER_SECOND = 1_000_000_000n;

const fractionNanos = (digits = '') => Number(digits.padEnd(9, '0').slice(0, 9));

/** The number of two digits at `at`, or -1. */
function twoDigits(text: string, at: number): number {
  const tens = text.charCodeAt(at) - 48;
  const ones = text.charCodeAt(at + 1) - 48;
  return tens >= 0 && tens <= 9 && ones >= 0 && ones <= 9 ? tens * 10 + ones : -1;
}

/**
 * "YYYY-MM-DDTHH:MM:SS[.fraction]Z" in a year from 1970, on a day every month has: every
 * engine reads it the same, so its seconds are worked out here, without a parse (NaN for any
 * other text, which goes to the parser). Its nanoseconds are left in `partNanos`.
 */
function plainUtcSeconds(text: string): number {
  const end = text.length - 1;
  if (end < 19 || text[end] !== 'Z' || text[4] !== '-' || text[7] !== '-' || text[10] !== 'T') return NaN;
  if (text[13] !== ':' || text[16] !== ':' || (end > 19 && (text[19] !== '.' || end === 20))) return NaN;
  const century = twoDigits(text, 0);
  const yearOfCentury = twoDigits(text, 2);
  const year = century * 100 + yearOfCentury;
  const month = twoDigits(text, 5);
  const day = twoDigits(text, 8);
  const hours = twoDigits(text, 11);
  const minutes = twoDigits(text, 14);
  const seconds = twoDigits(text, 17);
  if (century < 0 || yearOfCentury < 0 || year < 1970 || month < 1 || month > 12 || day < 1 || day > 28) return NaN;
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59) return NaN;
  let nanos = 0;
  let scale = 100_000_000;
  for (let at = 20; at < end; at += 1) {
    const digit = text.charCodeAt(at) - 48;
    if (digit < 0 || digit > 9) return NaN;
    nanos += digit * scale;
    scale = Math.floor(scale / 10);
  }
  partNanos = nanos;
  return daysSince1970(year, month, day) * 86_400 + hours * 3600 + minutes * 60 + seconds;
}

/**
 * The days from 1970-01-01 to a date of the Gregorian calendar, as Date.UTC counts them: worked
 * out here, since a call of Date.UTC costs several times more. Years run from March, so that a
 * leap day ends one; a 400-year era has 146,097 days.
 */
function daysSince1970(year: number, month: number, day: number): number {
  const marchYear = month <= 2 ? year - 1 : year;
  const era = Math.floor(marchYear / 400);
  const yearOfEra = marchYear - era * 400;
  const dayOfYear = Math.floor((153 * (month > 2 ? month - 3 : month + 9) + 2) / 5) + day - 1;
  const dayOfEra = yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear;
  return era * 146_097 + dayOfEra - 719_468;
}

/** Milliseconds of a plain UTC time text as Date reads it (its fraction cut to milliseconds), or NaN. */
export function plainUtcMillis(text: string): number {
  const seconds = plainUtcSeconds(text);
  return Number.isNaN(seconds) ? NaN : seconds * 1000 + Math.floor(partNanos / 1_000_000);
}

/** The nanoseconds within the second of the last instant read by `instantSeconds`. */
let partNanos = 0;

/** Whole seconds since 1970 of a time text, its nanoseconds within the second left in `partNanos`. */
function instantSeconds(text: string | null | undefined): number {
  partNanos = 0;
  if (typeof text !== 'string') return 0;
  const value = text.trim();
  if (!value) return 0;
  const plain = plainUtcSeconds(value);
  if (!Number.isNaN(plain)) return plain;
  const zoned = ZONED_FRACTION.exec(value);
  if (zoned) {
    const fraction = zoned[1] ?? '';
    const millis = Date.parse(fraction ? value.replace(`.${fraction}`, '') : value);
    if (Number.isNaN(millis)) return 0;
    partNanos = fractionNanos(fraction);
    return Math.floor(millis / 1000);
  }
  const millis = Date.parse(value);
  if (Number.isNaN(millis)) return 0;
  const seconds = Math.floor(millis / 1000);
  partNanos = (millis - seconds * 1000) * 1_000_000;
  return seconds;
}

/**
 * Nanoseconds since 1970. A zoned time with seconds is exact to the nanosecond; any other
 * readable text (also one without a zone, read as local time) counts to the millisecond;
 * an unreadable text is 0.
 */
export function epochNanos(text: string | null | undefined): bigint {
  const seconds = instantSeconds(text);
  return BigInt(seconds) * NANOS_PER_SECOND + BigInt(partNanos);
}

export interface ExactInstant {
  /** Whole seconds since 1970. */
  seconds: number;
  /** Nanoseconds within the second, 0 to 999,999,999. */
  nanos: number;
}

/** The instant of `epochNanos` in two numbers: they compare without bigint. */
export function exactInstant(text: string | null | undefined): ExactInstant {
  const seconds = instantSeconds(text);
  return { seconds, nanos: partNanos };
}

/** Orders two server times exactly: negative, zero or positive. Compares numbers, no bigint. */
export function compareExactTimes(a: string | null | undefined, b: string | null | undefined): number {
  const leftSeconds = instantSeconds(a);
  const leftNanos = partNanos;
  const rightSeconds = instantSeconds(b);
  if (leftSeconds !== rightSeconds) return leftSeconds < rightSeconds ? -1 : 1;
  return leftNanos === partNanos ? 0 : leftNanos < partNanos ? -1 : 1;
}

/** Whether `a` is strictly later than `b`, as `epochNanos(a) > epochNanos(b)` without bigint; a non-text counts 0. */
export function isLaterTime(a: unknown, b: unknown): boolean {
  return compareExactTimes(typeof a === 'string' ? a : '', typeof b === 'string' ? b : '') > 0;
}
