// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { relativeLuminance } from '../appearance/colorMath';
import { paletteColor, textColorOn, VisitorAvatarPalette } from './palette';

describe('VisitorAvatarPalette', () => {
  it('holds 300 distinct lower-case colours, 178 of them light', () => {
    expect(VisitorAvatarPalette).toHaveLength(300);
    expect(new Set(VisitorAvatarPalette).size).toBe(300);
    expect(VisitorAvatarPalette.every((color) => /^#[0-9a-f]{6}$/.test(color))).toBe(true);
    expect(VisitorAvatarPalette.filter((color) => relativeLuminance(color) > 0.2)).toHaveLength(178);
  });

  it.each([
    [0, '#8f3d3b'],
    [1, '#9497f7'],
    [2, '#93c42b'],
    [3, '#c51edd'],
    [4, '#0ca226'],
    [157, '#89b7f6'],
    [167, '#0c9d84'],
    [297, '#ab870d'],
    [298, '#97390b'],
    [299, '#e6ab11'],
  ])('row %i is %s', (row, color) => {
    expect(VisitorAvatarPalette[row]).toBe(color);
  });
});

describe('paletteColor', () => {
  it.each([
    ['访客', false, '#0c9d84'],
    ['abc', false, '#89b7f6'],
    ['abc', true, '#808080'],
  ])('%s (muted %s) is %s', (text, muted, color) => {
    expect(paletteColor(text, muted)).toBe(color);
  });
});

describe('textColorOn', () => {
  it.each([
    ['#89b7f6', '#172033'],
    ['#8f3d3b', '#fff'],
  ])('%s takes %s', (background, text) => {
    expect(textColorOn(background)).toBe(text);
  });
});
