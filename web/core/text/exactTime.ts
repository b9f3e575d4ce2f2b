/**
 * Exact instants of the server's ISO 8601 times. The server writes nanoseconds, which
 * neither Date nor a double can hold, so instants are kept as bigint nanoseconds.
 */
const ZONED_FRACTION = /T\d{2}:\d{2}:\d{2}(?:\.(\d+))?(z|[+-]\d{2}:\d{2})$/i;
/**
 * UTC on a day every month has, in a year from 1970: every engine reads it the same, so its
 * instant is worked out without a parse. Other texts go to the parser.
 */
const PLAIN_UTC =
  /^(19[7-9]\d|[2-9]\d{3})-(0[1-9]|1[0-2])-(0[1-9]|1\d|2[0-8])T([01]\d|2[0-3]):([0-5]\d):([0-5]\d)(?:\.(\d+))?Z$/;
const NANOS_PER_SECOND = 1_000_000_000n;

const fractionNanos = (digits = '') => Number(digits.padEnd(9, '0').slice(0, 9));

/** The nanoseconds within the second of the last instant read by `instantSeconds`. */
let partNanos = 0;

/** Whole seconds since 1970 of a time text, its nanoseconds within the second left in `partNanos`. */
function instantSeconds(text: string | null | undefined): number {
  partNanos = 0;
  if (typeof text !== 'string') return 0;
  const value = text.trim();
  if (!value) return 0;
  const plain = PLAIN_UTC.exec(value);
  if (plain) {
    const [, year, month, day, hours, minutes, seconds, fraction] = plain;
    partNanos = fractionNanos(fraction);
    return (
      Date.UTC(Number(year), Number(month) - 1, Number(day), Number(hours), Number(minutes), Number(seconds)) / 1000
    );
  }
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
