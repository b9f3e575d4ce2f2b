// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { badgeText } from './badgeText';

describe('badge text', () => {
  it.each<[unknown, string]>([
    [0, ''],
    [-3, ''],
    [1, '1'],
    [7.6, '7'],
    [99, '99'],
    [100, '99+'],
    [Number.NaN, ''],
    [Infinity, ''],
    ['5', ''],
    [undefined, ''],
  ])('%s reads %j', (count, text) => {
    expect(badgeText(count)).toBe(text);
  });
});
