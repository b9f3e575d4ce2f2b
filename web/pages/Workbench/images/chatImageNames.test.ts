// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { chatImageFileName, imageFileExtension } from './chatImageNames';

describe('imageFileExtension', () => {
  it.each([
    ['https://cdn.example.cn/a/b.JPEG#top', 'jpeg'],
    ['https://cdn.example.cn/a/b.png?x=1.gif', 'png'],
    ['  photo.webp  ', 'webp'],
    ['https://cdn.example.cn/a/b.bmp', ''],
    ['https://cdn.example.cn/a/b', ''],
    ['archive.png.zip', ''],
  ])('%s → %s', (text, expected) => {
    expect(imageFileExtension(text)).toBe(expected);
  });
});

describe('chatImageFileName', () => {
  it.each([
    ['https://cdn.example.cn/x.gif', 'a/b:c.PNG', 'a-b-c.PNG'],
    ['https://cdn.example.cn/img/%E5%9B%BE.jpg?sig=1', '', '图.jpg'],
    ['https://cdn.example.cn/file?id=1', '报告.pdf', '报告.pdf.png'],
    ['https://cdn.example.cn/file', '', '图片.png'],
    ['https://cdn.example.cn/file?x.webp', '', '图片.webp'],
    ['https://cdn.example.cn/%E0%A4%A.png', '', '图片.png'],
    ['not a url', 'name. . ', 'name.png'],
    ['https://cdn.example.cn/a.gif', `${'长'.repeat(200)}.png`, 'a.gif'],
    ['https://cdn.example.cn/b', `${'长'.repeat(200)}`, `${'长'.repeat(180)}.png`],
  ])('%s with %j → %s', (url, name, expected) => {
    expect(chatImageFileName(url, name)).toBe(expected);
  });
});
