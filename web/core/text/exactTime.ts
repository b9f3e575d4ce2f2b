/**
 * Exact instants of the server's ISO 8601 times. The server writes nanoseconds, which
 * neither Date nor a double can hold, so instants are kept as bigint nanoseconds.
 */
const ZONED_FRACTION = /T\d{2}:\d{2}:\d{2}(?:\.(\d+))?(z|[+-]\d{2}:\d{2})$/i;
const NANOS_PER_MILLI = 1_000_000n;
const NANOS_PER_SECOND = 1_000_000_000n;

/**
 * Nanoseconds since 1970. A zoned time with seconds is exact to the nanosecond; any other
 * readable text (also one without a zone, read as local time) counts to the millisecond;
 * an unreadable text is 0.
 */
export function epochNanos(text: string | null | undefined): bigint {
  if (typeof text !== 'string' || !text.trim()) return 0n;
  const value = text.trim();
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
