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
const NANOS_PER_MILLI = 1_000_000n;
const NANOS_PER_SECOND = 1_000_000_000n;

/**
 * Nanoseconds since 1970. A zoned time with seconds is exact to the nanosecond; any other
 * readable text (also one without a zone, read as local time) counts to the millisecond;
 * an unreadable text is 0.
 */
export function epochNanos(text: string | null | undefined): bigint {
  if (typeof text !== 'string') return 0n;
  const value = text.trim();
  if (!value) return 0n;
  const plain = PLAIN_UTC.exec(value);
  if (plain) {
    const [, year, month, day, hours, minutes, seconds] = plain;
    const whole =
      Date.UTC(Number(year), Number(month) - 1, Number(day), Number(hours), Number(minutes), Number(seconds)) / 1000;
    return BigInt(whole) * NANOS_PER_SECOND + BigInt((plain[7] ?? '').padEnd(9, '0').slice(0, 9));
  }
  const zoned = ZONED_FRACTION.exec(value);
  if (zoned) {
    const fraction = zoned[1] ?? '';
    const withoutFraction = fraction ? value.replace(`.${fraction}`, '') : value;
    const millis = Date.parse(withoutFraction);
    if (Number.isNaN(millis)) return 0n;
    const seconds = BigInt(Math.floor(millis / 1000));
    return seconds * NANOS_PER_SECOND + BigInt(fraction.padEnd(9, '0').slice(0, 9));
  }
  const millis = Date.parse(value);
  return Number.isNaN(millis) ? 0n : BigInt(millis) * NANOS_PER_MILLI;
}

/** Orders two server times exactly: negative, zero or positive. */
export function compareExactTimes(a: string | null | undefined, b: string | null | undefined): number {
  const left = epochNanos(a);
  const right = epochNanos(b);
  return left < right ? -1 : left > right ? 1 : 0;
}
