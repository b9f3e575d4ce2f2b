// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { whileReading } from './fieldTables';
import {
  firstNonEmpty,
  firstNonEmptyText,
  firstPresent,
  firstText,
  firstTrimmedString,
  firstVisibleText,
  listOf,
  stringOf,
  textOf,
  trimmedString,
  untrimmedTextOf,
} from './readers';

describe('value readers', () => {
  // Each column is one call site's rule: whether blanks are cut and whether numbers count.
  it.each([
    [' a ', 'a', ' a ', 'a', ' a '],
    [42, '42', '42', '', ''],
    [Number.NaN, '', '', '', ''],
    [true, '', '', '', ''],
    [null, '', '', '', ''],
    [{ text: 'a' }, '', '', '', ''],
  ])('%j reads as %j, %j, %j and %j', (value, text, untrimmed, trimmed, string) => {
    expect(textOf(value)).toBe(text);
    expect(untrimmedTextOf(value)).toBe(untrimmed);
    expect(trimmedString(value)).toBe(trimmed);
    expect(stringOf(value)).toBe(string);
  });

  it('takes the first of several values that is a string with visible characters', () => {
    expect(firstTrimmedString(undefined, 7, '  ', ' b ', 'c')).toBe('b');
    expect(firstTrimmedString(1, null)).toBe('');
  });
});

describe('field readers', () => {
  const record = { zero: 0, empty: '', blank: '  ', count: 3, name: ' 林晓 ', visitor: { id: 'v-1' }, list: [1] };

  it.each([
    ['firstPresent', () => firstPresent(record, ['missing', 'zero', 'count']), 0],
    ['firstPresent through a path', () => firstPresent(record, ['visitor.missing', 'visitor.id']), 'v-1'],
    ['firstNonEmpty', () => firstNonEmpty(record, ['zero', 'empty', 'blank']), '  '],
    ['firstNonEmptyText', () => firstNonEmptyText(record, ['zero', 'count']), '3'],
    ['firstText', () => firstText(record, ['blank', 'count', 'name']), '3'],
    ['firstVisibleText', () => firstVisibleText(record, ['blank', 'count', 'name']), '林晓'],
    ['listOf a record', () => listOf(record, ['missing', 'list']), [1]],
    ['listOf a list', () => listOf([2], ['list']), [2]],
    ['listOf no record', () => listOf('text', ['list']), []],
  ])('%s reads the same inside and outside a reading', (_name, readIt, expected) => {
    expect(readIt()).toEqual(expected);
    expect(whileReading(readIt)).toEqual(expected);
  });
});
