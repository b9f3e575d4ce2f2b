import { describe, expect, it } from 'vitest';
import { quickResourceEntries } from './insertQuickResource';
import { parseQuickResourceHtml, quickMediaName, quickResourcePlainText } from './quickResource';

const summary = (html: string) => {
  const outcome = quickResourceEntries(html);
  if ('warning' in outcome) return outcome.warning;
  return [
    ...outcome.entries.map((entry) => (entry.kind === 'text' ? entry.text : `[${entry.file.name}|${entry.file.url}]`)),
    `invalid ${outcome.invalidMedia}`,
  ];
};

describe('quick resources', () => {
  it.each<[string, string, string | string[]]>([
    [
      'text between two images',
      '<p>您好</p><img src="https://cdn.test/a.png" alt="a"><p>再见<br>谢谢</p><img src="https://cdn.test/dir/b.png">',
      ['您好', '[a|https://cdn.test/a.png]', '再见\n谢谢', '[b.png|https://cdn.test/dir/b.png]', 'invalid 0'],
    ],
    [
      'a link becomes its text and address',
      '<p>看<a href="https://x.test/p">这里</a></p>',
      ['看这里：https://x.test/p', 'invalid 0'],
    ],
    ['blank HTML', '<p> </p>', '该快捷资源没有可加入输入框的内容'],
    ['an image with an unsafe address only', '<img src="javascript:alert(1)">', '该快捷资源没有可加入输入框的内容'],
  ])('%s', (_name, html, expected) => {
    expect(summary(html)).toEqual(expected);
  });

  it('keeps paragraphs apart in the plain text and drops the media', () => {
    expect(quickResourcePlainText('<p>a&nbsp; </p><p></p><p></p><div>b<img src="https://c.test/x.png"></div>')).toBe(
      'a\n\nb',
    );
  });

  it('splits an element around the medium inside it', () => {
    const parts = parseQuickResourceHtml('<p>前<img src="https://cdn.test/a.png">后</p>');
    expect(parts.map((part) => part.kind)).toEqual(['text', 'image', 'text']);
    expect(parts[0]?.contentHtml).toBe('<p>前</p>');
  });

  it.each<[string, Parameters<typeof quickMediaName>[0], number, string]>([
    [
      'a percent-encoded file name',
      { kind: 'image', contentHtml: '', url: 'https://cdn.test/a/%E5%9B%BE.png' },
      0,
      '图.png',
    ],
    ['a name with a colon', { kind: 'image', contentHtml: '', name: ' a:b ', url: 'https://cdn.test/x' }, 0, 'a_b'],
    ['a malformed escape', { kind: 'image', contentHtml: '', url: 'https://cdn.test/%E5' }, 1, '快捷图片-2'],
    ['a video without a name', { kind: 'video', contentHtml: '', url: 'https://cdn.test/' }, 2, '快捷视频-3.mp4'],
    ['a long name', { kind: 'image', contentHtml: '', name: 'x'.repeat(200) }, 0, 'x'.repeat(120)],
  ])('media name: %s', (_name, part, index, expected) => {
    expect(quickMediaName(part, index)).toBe(expected);
  });
});
