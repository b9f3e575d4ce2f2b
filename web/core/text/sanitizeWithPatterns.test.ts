// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { extractLinks, htmlToText, sanitizeRichHtml } from './richText';
import { richTextCases } from './richTextCases';

// Without a page parser the sanitiser falls back to text patterns.
describe('sanitizeRichHtml without a parser', () => {
  const patternResults: Record<string, string> = {
    'video gets controls and a metadata preload': '<video controls preload="metadata" src="/v.mp4"></video>',
    // Patterns cannot tell an SVG link from an HTML one.
    'a removed SVG link keeps its text': '<p>a<a href="https://x.cn/" target="_blank" rel="noreferrer">link</a></p>',
  };

  it.each(richTextCases)('$name', ({ name, html, options, expected }) => {
    expect(sanitizeRichHtml(html, options)).toBe(patternResults[name] ?? expected);
  });

  it('drops script, style and comments with their content', () => {
    expect(sanitizeRichHtml('<p>a<!-- c --><script>alert(1)</script><style>p{}</style></p>')).toBe('<p>a</p>');
  });

  it('reads text and links', () => {
    expect(htmlToText('<p>a</p>  <p>b</p>')).toBe('a b');
    expect(extractLinks('<a href="http://a.cn/?q=1&amp;r=2">a</a>')).toEqual(['http://a.cn/?q=1&r=2']);
  });
});
