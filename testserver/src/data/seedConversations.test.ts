import { describe, expect, it } from 'vitest';
import { seedData } from './seed';

describe('seeded conversations', () => {
  // Midnight in UTC+8 is 16:00 UTC: a day that has only just begun leaves "today" no room.
  it.each([
    ['just after midnight', Date.UTC(2026, 11, 16, 16, 0, 30)],
    ['three minutes after midnight', Date.UTC(2026, 11, 16, 16, 3, 0)],
    ['midday', Date.UTC(2026, 11, 16, 4, 0, 0)],
  ])('have no message later than the moment they are seeded at (%s)', (_case, base) => {
    const late = seedData(base).messages.filter((message) => Date.parse(message.sentAt) > base);
    expect(late.map((message) => message.id)).toEqual([]);
  });
});
