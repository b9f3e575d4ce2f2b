// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { imageAddressIn, keywordParts, newestFirst } from './historyText';

describe('chat history text', () => {
  it('marks every occurrence of the keyword whatever its case', () => {
    expect(keywordParts('abc-Abc', 'ABC')).toEqual([
      { text: 'abc', match: true },
      { text: '-', match: false },
      { text: 'Abc', match: true },
    ]);
    expect(keywordParts('abc', ' ')).toEqual([{ text: 'abc', match: false }]);
  });

  it('lists messages without a time last', () => {
    const list = [
      { id: 'none' },
      { id: 'old', timestamp: '2026-03-01T00:00:00Z' },
      { id: 'new', timestamp: '2026-03-05T00:00:00Z' },
    ];
    expect(newestFirst(list).map((entry) => entry.id)).toEqual(['new', 'old', 'none']);
  });

  it.each([
    ['https://cdn.example/a.PNG?x=1', true],
    ['/uploads/p.webp', true],
    ['[附件]', false],
    ['https://cdn.example/a.pdf', false],
  ])('%s is an image address: %s', (content, image) => {
    expect(Boolean(imageAddressIn(content))).toBe(image);
  });
});
