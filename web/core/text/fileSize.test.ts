// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { fileSizeText } from './fileSize';

describe('fileSizeText', () => {
  it.each([
    [1536, '2 KB'],
    [' 3 MB ', '3 MB'],
    [Number.NaN, ''],
    [null, ''],
    [{ bytes: 1 }, ''],
  ])('shows the size field %j as %j', (value, expected) => expect(fileSizeText(value)).toBe(expected));
});
