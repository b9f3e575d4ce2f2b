import { describe, expect, it } from 'vitest';
import { whileReading } from './fieldTables';
import { firstPresent, firstText, read } from './recordFields';

const records = Array.from({ length: 12 }, (_, index) => ({
  id: ` r-${index} `,
  visitor_name: index % 2 ? `访客${index}` : '',
  visitor: { id: index, nested: { deep: index % 3 ? 'x' : null } },
}));

/** Every reader over every record, once a key unheard of before is among them. */
const readAll = (fresh: string) =>
  records.map((record) => [
    firstText(record, ['visitorName', 'visitor_name', 'id']),
    firstPresent(record, ['visitor.nested.deep', 'visitor.id']),
    read(record, 'visitor.nested'),
    read(record, fresh),
    firstText(record, [fresh, 'visitor.id']),
  ]);

describe('field tables', () => {
  it('read what the records hold, in nested readings, beyond the table count and for keys new to them', () => {
    const outside = readAll('fresh1');
    const inside = whileReading(() => {
      const first = readAll('fresh2');
      return [first, whileReading(() => readAll('fresh3'))];
    });
    expect(inside).toEqual([outside, outside]);
  });
});
