import { describe, expect, it, vi } from 'vitest';
import {
  containsRichTags,
  extractLinks,
  filterInlineStyle,
  htmlToText,
  isBlankRichText,
  isImageOnly,
  isSafeMediaUrl,
  plainTextToParagraphs,
  previewText,
  sanitizeRichHtml,
  wrapCopyableText,
} from './richText';
import { richTextCases } from './richTextCases';
import { parseInert, sanitizeWithDom } from './sanitizeWithDom';

describe('sanitizeRichHtml with the page parser', () => {
  it.each(richTextCases)('$name', ({ html, options, expected }) => {
    expect(sanitizeRichHtml(html, options)).toBe(expected);
  });

  it.each([
    ['script text', '<p>a<script>alert(1)</script></p>', '<p>aalert(1)</p>'],
    ['style text', '<style>p{}</style>x', 'p{}x'],
    ['comments', '<p>a<!-- note --></p>', '<p>a<!-- note --></p>'],
    ['a textarea breakout', '<textarea><img src=x onerror=alert(1)></textarea>', '&lt;img src=x onerror=alert(1)&gt;'],
  ])('keeps the text of %s as text', (_case, html, expected) => {
    expect(sanitizeRichHtml(html)).toBe(expected);
  });

  it.each([
    ['line breaks', ' a\r\nb\rc\n ', 'a\nb\nc'],
    ['a greater-than sign and a no-break space', 'a > b\u00a0c', 'a &gt; b&nbsp;c'],
    ['a NUL', 'a\u0000b', 'ab'],
  ])('plain text with %s reads as the parser writes it', (_case, text, expected) => {
    expect(sanitizeRichHtml(text)).toBe(expected);
    expect(sanitizeWithDom(text, {})).toBe(expected);
  });

  it('answers a string for input of any type', () => {
    for (const value of [undefined, null, 5, {}, ['<p>x</p>']]) {
      expect(sanitizeRichHtml(value as string)).toBe('');
      expect(previewText(value as string)).toBe('暂无内容');
    }
  });
});

describe('inline style and media rules', () => {
  it.each([
    ['font-size: 9px; font-size: 10px', 'font-size: 10px'],
    ['font-size:49px;font-size:50px', 'font-size: 49px'],
    ['COLOR: #FFF; background-color: rgba(0, 0, 0, .5)', 'color: #FFF; background-color: rgba(0, 0, 0, .5)'],
    ['color: hsl(120deg, 50%, 50%); text-align: Center', 'color: hsl(120deg, 50%, 50%); text-align: Center'],
    ['color: url(javascript:1); :x; position: fixed', ''],
    ['color: expression(alert(1))', ''],
  ])('%s', (style, expected) => {
    expect(filterInlineStyle(style)).toBe(expected);
  });

  it.each([
    ['https://cdn.cn/a.png', true],
    ['HTTP://cdn.cn/a.png', true],
    ['/uploads/a.png?x=..', true],
    ['/uploads/%2e%2e/secret', false],
    ['/uploads/../secret', false],
    ['//evil.cn/a.png', false],
    ['uploads/a.png', false],
    ['data:image/png;base64,AA', false],
    ['/a\\b.png', false],
    ['https://cdn.cn/a\n.png', false],
    ['javascript:alert(1)', false],
  ])('safe media %s: %s', (url, safe) => {
    expect(isSafeMediaUrl(url)).toBe(safe);
  });
});

describe('reading rich text', () => {
  it.each([
    ['<p>a</p><p>b</p>', 'ab'],
    ['a &amp; b', 'a &amp; b'],
    ['  plain  ', 'plain'],
    ['<p>x &amp; y</p>', 'x & y'],
  ])('htmlToText(%s)', (html, text) => {
    expect(htmlToText(html)).toBe(text);
  });

  it.each([
    ['<img src="/a.png">', '[图片]'],
    ['<video src="/a.mp4"></video>', '[视频]'],
    ['', '暂无内容'],
    ['<img src="javascript:1">', '暂无内容'],
    ['<p>hi</p><img src="/a.png">', 'hi'],
  ])('previewText(%s)', (html, preview) => {
    expect(previewText(html)).toBe(preview);
  });

  it('tells image-only, blank and rich texts apart', () => {
    expect(isImageOnly('<p><img src="/a.png"></p>')).toBe(true);
    expect(isImageOnly('<p>x<img src="/a.png"></p>')).toBe(false);
    expect(isBlankRichText('<p> </p><br>')).toBe(true);
    expect(containsRichTags('<P class="x">a</P>')).toBe(true);
    expect(containsRichTags('a <x> b')).toBe(false);
  });

  it('extracts the links that survive, in order', () => {
    expect(extractLinks('<a href="www.a.cn">a</a><a href="javascript:1">b</a><a href="http://b.cn/x">c</a>')).toEqual([
      'https://www.a.cn/',
      'http://b.cn/x',
    ]);
  });

  it('writes paragraphs from plain lines', () => {
    expect(plainTextToParagraphs('a<b\r\n\n  c  ')).toBe('<p>a&lt;b</p><p>c</p>');
    expect(plainTextToParagraphs('\n \n')).toBe('');
  });
});

describe('wrapCopyableText', () => {
  it('wraps visible text and marks default ink', () => {
    expect(wrapCopyableText('<p>a <b> </b></p>')).toBe('<p><span class="copyableText">a </span><b> </b></p>');
    const adapted = wrapCopyableText(
      '<p style="color: #000">ink</p><p style="color: red">red</p><mark style="color: #000">m</mark><p>none</p>',
      { allowFormatting: true, adaptDefaultTextColor: true },
    );
    expect(adapted).toBe(
      '<p style="color: #000"><span class="copyableText" data-welcome-default-color="">ink</span></p>' +
        '<p style="color: red"><span class="copyableText">red</span></p>' +
        '<mark style="color: #000"><span class="copyableText">m</span></mark>' +
        '<p><span class="copyableText">none</span></p>',
    );
  });

  it('a highlight under the text means it is no default ink', () => {
    const html = '<span style="background-color: #ff0"><span style="color: black">x</span></span>';
    expect(wrapCopyableText(html, { allowFormatting: true, adaptDefaultTextColor: true })).not.toContain(
      'data-welcome-default-color',
    );
  });
});

describe('remembered answers', () => {
  // Pairs that a key by length, by a prefix or without the options would take for one another.
  it.each([
    ['the same length', '<p>x<img src="javascript:1"></p>', '<p>x<img src="https://a.b/1"></p>', {}, {}],
    ['a longer text with the same start', '<p>ok</p>', '<p>ok</p><a href="javascript:alert(1)">y</a>', {}, {}],
    ['other options', '<p style="color: red">x</p>', '<p style="color: red">x</p>', { allowFormatting: true }, {}],
    ['a text shaped like options', 'true,undefined:<b>x</b>', '<b>x</b>', {}, { allowFormatting: true }],
  ])('are never given for another text or other options: %s', (_case, first, second, firstOptions, secondOptions) => {
    const firstClean = sanitizeRichHtml(first, firstOptions);
    const secondClean = sanitizeRichHtml(second, secondOptions);
    expect(sanitizeRichHtml(first, firstOptions)).toBe(firstClean);
    expect(firstClean).toBe(sanitizeWithDom(first, firstOptions));
    expect(secondClean).toBe(sanitizeWithDom(second, secondOptions));
    expect(wrapCopyableText(second, secondOptions)).toBe(wrapCopyableText(sanitizeWithDom(second, secondOptions)));
  });

  it('keep the default-ink mark to the texts asked with it', () => {
    const html = '<p style="color: #000">ink</p>';
    const marked = wrapCopyableText(html, { allowFormatting: true, adaptDefaultTextColor: true });
    expect(marked).toContain('data-welcome-default-color');
    expect(wrapCopyableText(html, { allowFormatting: true })).not.toContain('data-welcome-default-color');
  });

  it('parse a text shown again, and any inert parse, without a new document', () => {
    const html = '<p>a <b>b</b> <a href="https://a.b/">c</a></p>';
    wrapCopyableText(html);
    parseInert('<p>warm</p>');
    const parse = vi.spyOn(DOMParser.prototype, 'parseFromString');
    try {
      for (let round = 0; round < 5; round++) wrapCopyableText(html);
      for (const text of ['<p>one</p>', '<ul><li>two</li></ul>', 'three']) {
        expect(parseInert(text).innerHTML).toBe(text);
      }
      expect(parse).not.toHaveBeenCalled();
    } finally {
      parse.mockRestore();
    }
  });

  it('parse inertly: scripts and handlers in the parsed text never run', () => {
    const ran = vi.fn();
    (window as unknown as { ranInert: () => void }).ranInert = ran;
    const body = parseInert('<img src="x" onerror="ranInert()"><script>ranInert()</script>');
    expect(body.querySelector('img')?.getAttribute('onerror')).toBe('ranInert()');
    expect(body.ownerDocument).not.toBe(document);
    expect(ran).not.toHaveBeenCalled();
  });
});
