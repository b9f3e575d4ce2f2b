import type { RichTextOptions } from './richTextRules';

/** Cases both sanitiser paths must answer alike. */
export const richTextCases: { name: string; html: string; options?: RichTextOptions; expected: string }[] = [
  { name: 'blank input', html: '   ', expected: '' },
  {
    name: 'event handlers go, colours only with formatting',
    html: '<p onclick="x()">a<span style="color: red">b</span></p>',
    expected: '<p>a<span>b</span></p>',
  },
  {
    name: 'formatting keeps the filtered style',
    html: '<p onclick="x()">a<span style="color: red; position: fixed">b</span></p>',
    options: { allowFormatting: true },
    expected: '<p>a<span style="color: red">b</span></p>',
  },
  {
    name: 'formatting tags only with formatting',
    html: '<s>a</s><mark>b</mark>',
    expected: 'ab',
  },
  {
    name: 'a bare www host becomes an https link',
    html: '<a href="www.example.cn" class="x">site</a>',
    expected: '<a href="https://www.example.cn/" target="_blank" rel="noreferrer">site</a>',
  },
  { name: 'a mailto link keeps its text only', html: '<a href="mailto:a@b.cn">mail</a>', expected: '<a>mail</a>' },
  { name: 'a javascript link keeps its text only', html: '<a href="javascript:alert(1)">x</a>', expected: '<a>x</a>' },
  {
    name: 'unsafe images are removed, site paths stay',
    html: '<img src="ftp://x/a.png"><img src="a.png"><img src="/u/../a.png"><img src="/u/a.png" alt="A" width="9">',
    expected: '<img src="/u/a.png" alt="A">',
  },
  {
    name: 'video gets controls and a metadata preload',
    html: '<video src="/v.mp4" preload="auto" autoplay></video>',
    expected: '<video src="/v.mp4" controls="" preload="metadata"></video>',
  },
  {
    name: 'video refused when not allowed',
    html: '<p>v<video src="/v.mp4"></video></p>',
    options: { allowVideo: false },
    expected: '<p>v</p>',
  },
  {
    name: 'each element keeps only its own attributes',
    html: '<p title="t">a<span src="/a.png" alt="A">b</span></p><img src="/a.png" href="https://x.cn/" title="T">',
    expected: '<p>a<span>b</span></p><img src="/a.png" title="T">',
  },
  {
    name: 'a link keeps its address only',
    html: '<a href="https://x.cn/" title="t" src="/a.png" alt="A">x</a>',
    expected: '<a href="https://x.cn/" target="_blank" rel="noreferrer">x</a>',
  },
  {
    name: 'a removed SVG link keeps its text',
    html: '<p>a<svg><a href="https://x.cn/"><text>link</text></a></svg></p>',
    expected: '<p>alink</p>',
  },
  { name: 'a frameset gives no body', html: '<frameset><frame src="/a.html"></frameset>', expected: '' },
  { name: 'plain text is trimmed', html: '  你好，世界 "x" 1/2  ', expected: '你好，世界 "x" 1/2' },
  {
    name: 'disallowed elements keep their text',
    html: '<h1>Title</h1><table><tr><td>c</td></tr></table>',
    expected: 'Titlec',
  },
];
