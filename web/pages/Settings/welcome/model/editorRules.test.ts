// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { colorInputValue, normalizeEditorLink, welcomeImageProblem } from './editorRules';

describe('normalizeEditorLink', () => {
  it.each<[string, boolean, string | undefined]>([
    ['example.com', false, 'https://example.com/'],
    ['  www.Example.com:8080/a?b=1#c ', false, 'https://www.example.com:8080/a?b=1#c'],
    ['http://shop.example.cn/x', false, 'http://shop.example.cn/x'],
    ['/help/faq', true, '/help/faq'],
    ['/help/faq', false, undefined],
    ['//evil.example.com', true, undefined],
    ['javascript:alert(1)', false, undefined],
    ['https://user:secret@example.com', false, undefined],
    ['ftp://example.com', false, undefined],
    ['exa mple.com', false, undefined],
    ['example.com/\u0007', false, undefined],
    ['-bad.example.com', false, undefined],
    ['', false, undefined],
  ])('%j (root-relative %s) gives %j', (text, rootRelative, expected) => {
    expect(normalizeEditorLink(text, rootRelative)).toBe(expected);
  });
});

describe('colour inputs and image files', () => {
  it.each([
    ['#ABC', '#aabbcc'],
    ['#12a4Ff', '#12a4ff'],
    ['rgb(300, -5, 16)', '#ff0010'],
    ['rgba(1, 2, 3, 0.5)', '#010203'],
    ['red', '#172033'],
    [undefined, '#172033'],
  ])('%s reads as %s', (value, expected) => expect(colorInputValue(value, '#172033')).toBe(expected));

  it.each([
    [{ type: 'application/pdf', size: 10 }, '请选择 JPG、PNG、GIF 或 WebP 图片'],
    [{ type: 'image/svg+xml', size: 10 }, '请选择 JPG、PNG、GIF 或 WebP 图片'],
    [{ type: 'image/png', size: 8 * 1024 * 1024 + 1 }, '图片不能超过 8 MB'],
    [{ type: 'image/webp', size: 8 * 1024 * 1024 }, undefined],
  ])('%j: %s', (file, problem) => expect(welcomeImageProblem(file)).toBe(problem));
});
