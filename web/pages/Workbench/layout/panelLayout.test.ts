// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { computePanelLayout, readStoredPanelWidths } from './panelLayout';

describe('panel layout', () => {
  it.each([
    [
      1400,
      { list: 260, detail: 300, listMinimum: 220 },
      {},
      { left: 260, right: 300, leftMin: 220, leftMax: 420, rightMax: 520, drawerMode: false },
    ],
    [
      1000,
      { list: 240, detail: 280, listMinimum: 220 },
      {},
      { left: 240, right: 280, leftMax: 420, rightMax: 520, drawerMode: true },
    ],
    [
      1200,
      { list: 260, detail: 300, listMinimum: 220 },
      { left: 420, right: 520 },
      { right: 520, leftMax: 220, left: 220 },
    ],
  ])('lays out a %i px page', (width, defaults, stored, expected) => {
    expect(computePanelLayout(width, defaults, stored, false)).toMatchObject(expected);
  });

  it.each([
    ['{"left": 1000}', { left: 420 }],
    ['{"left": -5}', {}],
    ['{"left": "300", "right": 300.4}', { right: 300 }],
    ['not json', {}],
    [null, {}],
  ])('reads the stored widths %s', (text, expected) => {
    expect(readStoredPanelWidths(text)).toEqual(expected);
  });
});
