// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { scanRichText } from './richTextScan';

describe('scanRichText', () => {
  it.each([
    [
      'tags and references',
      '<p>第 1 条<b>消息</b> &amp; &lt;b&gt;&#x4e2d;&#65;</p>',
      { text: '第 1 条消息 & <b>中A', image: false },
    ],
    ['a safe image', '<p><IMG alt="a>b" SRC = "/u/a.png">x</p>', { text: 'x', image: true }],
    ['only the first src counts', '<img src="x" src="/a.png">', { text: '', image: false }],
    ['an unsafe image', '<img src="/u/../a.png"><br/>', { text: '', image: false }],
    ['a literal "<" and "&"', '<b>a < b & c <1</b>', { text: 'a < b & c <1', image: false }],
    ['line ends as the parser reads them', '<p>a\r\nb\rc</p>', { text: 'a\nb\nc', image: false }],
  ])('reads %s', (_name, html, expected) => {
    expect(scanRichText(html)).toEqual(expected);
  });

  it.each([
    ['a comment', '<p>a<!-- b --></p>'],
    ['a raw-text element', '<style>a</style>'],
    ['a video, whose removal takes its text', '<video src="x">a</video>'],
    ['a table', '<table><td>a</td></table>'],
    ['a reference outside the common ones', '<p>&copy;</p>'],
    ['a reference without its semicolon', '<p>&amp</p>'],
    ['a control character reference', '<p>&#13;</p>'],
    ['a tag cut off by the end', '<p>a<b title="x'],
    ['a NUL character', '<p>a\u0000</p>'],
  ])('leaves %s to the parser', (_name, html) => {
    expect(scanRichText(html)).toBeUndefined();
  });
});
