import { afterEach, describe, expect, it, vi } from 'vitest';
import { compareExactTimes, epochNanos, plainUtcMillis } from './exactTime';
import { scopeFingerprint } from './scopeFingerprint';
import { getDeviceId } from './deviceId';
import {
  formatDateTime,
  formatDuration,
  formatMonthDayTime,
  formatRelativeDay,
  formatTimeHm,
  toIsoString,
  toMillis,
} from './time';

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('time formats', () => {
  const at = new Date(2026, 2, 5, 7, 8, 9);
  it.each([
    [formatTimeHm(at), '07:08'],
    [formatDateTime(at), '2026-03-05 07:08'],
    [formatMonthDayTime(at), '03-05 07:08'],
    [formatTimeHm('not a date'), 'not a date'],
    [formatTimeHm(null), ''],
    [formatDateTime(undefined, '-'), '-'],
    [formatMonthDayTime(''), '\u2014'],
    [toIsoString(Date.UTC(2026, 0, 1)), '2026-01-01T00:00:00.000Z'],
    [toIsoString('garbage'), 'garbage'],
    [toMillis('garbage'), 0],
  ])('%s', (actual, expected) => {
    expect(actual).toBe(expected);
  });

  it('names today only on the same calendar day', () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 11, 15, 12, 0));
    expect(formatRelativeDay(new Date(2026, 11, 15, 0, 0))).toBe('今天 00:00');
    expect(formatRelativeDay(new Date(2026, 11, 14, 23, 59))).toBe('12-14 23:59');
  });

  it.each([
    [0, 59 * 60 + 59, true, '59:59'],
    [0, 3 * 3600 + 2, true, '03:00:02'],
    [0, 61, false, '00:01:01'],
    [10, 0, false, '00:00:00'],
  ])('duration %i → %i s', (start, end, compact, expected) => {
    expect(formatDuration(start * 1000, end * 1000, { compact })).toBe(expected);
  });

  it('an unreadable start gives the fallback', () => {
    expect(formatDuration('x')).toBe('\u2014');
    expect(formatDuration(null, 0, { fallback: '--' })).toBe('--');
  });
});

describe('exact times', () => {
  it.each([
    ['2026-01-01T00:00:00.123456789Z', 1767225600123456789n],
    ['2026-01-01T08:00:00.1+08:00', 1767225600100000000n],
    ['2026-01-01t00:00:00.1234567891z', 1767225600123456789n],
    ['2026-01-01T00:00:00Z', 1767225600000000000n],
    [' 2026-02-28T23:59:59.999999999Z ', 1772323199999999999n],
    ['2028-02-29T12:00:00.5Z', 1835438400500000000n],
    ['1970-01-01T00:00:00.000000001Z', 1n],
    ['1969-12-31T23:59:59.9Z', -100000000n],
    ['9999-12-28T00:00:00Z', 253401955200000000000n],
    ['2026-13-01T00:00:00Z', 0n],
    ['2026-01-01T00:00:60Z', 0n],
    ['2026-01-01T00:00:00.Z', 0n],
    ['2026-01-01T00:00:00.12a4Z', 0n],
    ['2026-0a-01T00:00:00Z', 0n],
    ['1999-12-31T23:59:59.5Z', 946684799500000000n],
    ['1970-01-01T00:00:00.1234567899Z', 123456789n],
    ['garbage', 0n],
    ['', 0n],
  ])('%s', (text, nanos) => {
    expect(epochNanos(text)).toBe(nanos);
  });

  it('reads plain UTC texts to the millisecond as Date does, and leaves every other text to it', () => {
    const texts = [
      '2026-01-01T00:00:00.123999999Z',
      '2026-01-01T00:00:00.9999Z',
      '2026-01-01T00:00:00.5Z',
      '2026-01-01T00:00:00Z',
      '1970-01-01T00:00:00.001Z',
      // Around leap days and the century years, where the calendar's own count decides.
      '2000-03-01T00:00:00Z',
      '2024-02-28T23:59:59Z',
      '2100-03-01T00:00:00Z',
      '2399-12-28T12:00:00Z',
      '9999-12-28T23:59:59.999Z',
      '2026-01-29T00:00:00Z',
      ' 2026-01-01T00:00:00Z',
      '2026-01-01T08:00:00+08:00',
      'garbage',
    ];
    const read = texts.map((text) => [text, plainUtcMillis(text)]);
    expect(read.filter(([, millis]) => !Number.isNaN(millis)).map(([text]) => text)).toEqual(texts.slice(0, 10));
    for (const [text, millis] of read) if (!Number.isNaN(millis)) expect(millis).toBe(Date.parse(text as string));
  });

  it('orders times one nanosecond apart; zone-less times count to the millisecond', () => {
    expect(compareExactTimes('2026-01-01T00:00:00.000000002Z', '2026-01-01T00:00:00.000000001Z')).toBe(1);
    expect(compareExactTimes('2026-01-01T00:00:00.123', '2026-01-01T00:00:00.123')).toBe(0);
    expect(epochNanos('2026-01-01T00:00:00.123456') % 1_000_000n).toBe(0n);
  });

  it('compares every pair as their nanoseconds compare', () => {
    const texts = [
      '2026-01-01T00:00:00.000000001Z',
      '2026-01-01T00:00:00Z',
      '2026-01-01T08:00:00.000000001+08:00',
      '1969-12-31T23:59:59.999Z',
      '1969-12-31T23:59:59.9990001Z',
      '2026-02-29T00:00:00Z',
      '2026-03-01T00:00:00Z',
      'garbage',
      '',
      null,
    ];
    for (const a of texts) {
      for (const b of texts) {
        const difference = epochNanos(a) - epochNanos(b);
        expect([a, b, compareExactTimes(a, b)]).toEqual([a, b, difference > 0n ? 1 : difference < 0n ? -1 : 0]);
      }
    }
  });
});

describe('scopeFingerprint', () => {
  it.each([
    ['abc', '7aigaz104zd3j'],
    ['', `${(2166136261).toString(36)}${(2654435769).toString(36)}`],
  ])('%s', (text, expected) => {
    expect(scopeFingerprint(text)).toBe(expected);
  });
});

describe('getDeviceId', () => {
  it('is created once and kept', () => {
    localStorage.clear();
    const first = getDeviceId();
    expect(first).toMatch(/^desktop-[0-9a-f-]{36}$/);
    expect(first).toHaveLength(44);
    expect(getDeviceId()).toBe(first);
  });

  it('has the time-and-hex form without a random UUID', () => {
    localStorage.clear();
    vi.stubGlobal('crypto', {});
    expect(getDeviceId()).toMatch(/^desktop-\d+-[0-9a-f]+$/);
  });
});
