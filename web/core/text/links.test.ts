// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { formatLinkText, normalizeExternalUrl, splitTextLinks } from './links';

describe('normalizeExternalUrl', () => {
  it.each([
    ['www.example.cn', 'https://www.example.cn/'],
    ['example.cn/path?q=1', 'https://example.cn/path?q=1'],
    ['  HTTP://Example.cn/A  ', 'http://example.cn/A'],
    ['localhost:8080', ''],
    ['localhost/x', 'https://localhost/x'],
    ['example', ''],
    ['javascript:alert(1)', ''],
    ['ftp://example.cn', ''],
    ['https://user:pw@example.cn', ''],
    ['https://example.cn/a\\b', ''],
    ['https://exa\u0000mple.cn', ''],
    ['', ''],
  ])('%s → %s', (input, expected) => {
    expect(normalizeExternalUrl(input)).toBe(expected);
  });
});

describe('formatLinkText', () => {
  it.each([
    ['www.a.cn', 'https://b.cn', 'https://b.cn/'],
    ['www.a.cn', '', 'https://www.a.cn/'],
    ['官网', 'b.cn', '官网：https://b.cn/'],
    ['官网', 'javascript:1', '官网'],
    ['', 'b.cn', 'https://b.cn/'],
    ['', '', ''],
  ])('%s + %s', (label, url, expected) => {
    expect(formatLinkText(label, url)).toBe(expected);
  });
});

describe('splitTextLinks', () => {
  it('leaves trailing full-width punctuation to the following text', () => {
    expect(splitTextLinks('看 https://a.cn/x。好')).toEqual([
      { type: 'text', value: '看 ' },
      { type: 'link', value: 'https://a.cn/x', href: 'https://a.cn/x' },
      { type: 'text', value: '。好' },
    ]);
  });

  it('keeps only the second of two forms of one address', () => {
    expect(splitTextLinks('http://a.cn/x：https://a.cn/x/')).toEqual([
      { type: 'link', value: 'https://a.cn/x/', href: 'https://a.cn/x/' },
    ]);
  });

  it('keeps both when they are the very same address', () => {
    expect(splitTextLinks('www.a.cn：https://www.a.cn/').filter((s) => s.type === 'link')).toHaveLength(2);
  });

  it('skips candidates that do not normalise and answers one segment for plain text', () => {
    expect(splitTextLinks('无链接')).toEqual([{ type: 'text', value: '无链接' }]);
    expect(splitTextLinks('www.,x')).toEqual([{ type: 'text', value: 'www.,x' }]);
    expect(splitTextLinks('')).toEqual([{ type: 'text', value: '' }]);
  });
});
