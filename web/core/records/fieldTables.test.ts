// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { whileReading } from './fieldTables';
import { fieldKey, firstPresent, firstText, read, readField, textOf } from './readers';

/** Values firstText passes over or keeps, as textOf reads them. */
const SCORES = [0, Number.NaN, Number.POSITIVE_INFINITY, '  ', ' 4.5 ', true, null, -1.25, '', {}, [], 7];

const records = Array.from({ length: 12 }, (_, index) => ({
  id: ` r-${index} `,
  score: SCORES[index],
  visitor_name: index % 2 ? `访客${index}` : '',
  visitor: { id: index, nested: { deep: index % 3 ? 'x' : null } },
}));

const VISITOR_NESTED = fieldKey('visitor.nested');

/** Every reader over every record, once a key unheard of before is among them. */
const readAll = (fresh: string) =>
  records.map((record) => [
    firstText(record, ['visitorName', 'visitor_name', 'id']),
    firstPresent(record, ['visitor.nested.deep', 'visitor.id']),
    read(record, 'visitor.nested'),
    read(record, fresh),
    firstText(record, [fresh, 'visitor.id']),
    readField(record, VISITOR_NESTED),
    readField(record, fieldKey(fresh)),
  ]);

describe('field tables', () => {
  it('read what the records hold, in nested readings, beyond the table count and for keys new to them', () => {
    const outside = readAll('fresh1');
    const inside = whileReading(() => {
      const first = readAll('fresh2');
      return [first, whileReading(() => readAll('fresh3'))];
    });
    expect(inside).toEqual([outside, outside]);
    // A compiled key reads what its text reads.
    expect(outside.map((row) => row[5])).toEqual(outside.map((row) => row[2]));
  });

  it('firstText takes the first key whose value textOf makes a text of', () => {
    const keys = ['score', 'visitor_name', 'visitor.id'];
    const expected = records.map((record) => keys.map((key) => textOf(read(record, key))).find(Boolean) ?? '');
    expect(whileReading(() => records.map((record) => firstText(record, keys)))).toEqual(expected);
    expect(records.map((record) => firstText(record, keys))).toEqual(expected);
  });
});
