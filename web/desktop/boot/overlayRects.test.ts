// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { overlayRects } from './overlayRects';

const rect = (left: number, top: number, width: number, height = 16) => ({ left, top, width, height });

describe('overlayRects', () => {
  it.each([
    ['joins a neighbour within 1.5 px on one line', [rect(0, 10, 40), rect(41, 10.5, 39)], [rect(0, 10, 80, 16.5)]],
    ['keeps a neighbour 2 px away apart', [rect(0, 10, 40), rect(42, 10, 38)], [rect(0, 10, 40), rect(42, 10, 38)]],
    ['keeps lines apart', [rect(0, 30, 40), rect(0, 10, 40)], [rect(0, 10, 40), rect(0, 30, 40)]],
    [
      'keeps boxes of other heights apart',
      [rect(0, 10, 40), rect(40, 10, 40, 20)],
      [rect(0, 10, 40), rect(40, 10, 40, 20)],
    ],
    ['drops hairlines', [rect(0, 10, 0.5), rect(5, 10, 10, 0.4), rect(20, 10, 10)], [rect(20, 10, 10)]],
    ['sorts by top, then left, before joining', [rect(41, 10, 39), rect(0, 10, 40)], [rect(0, 10, 80)]],
  ])('%s', (_name, input, expected) => {
    expect(overlayRects(input)).toEqual(expected);
  });

  it('grows the joined box to the larger bottom', () => {
    expect(overlayRects([rect(0, 10, 40, 16), rect(40, 10.5, 40, 16.5)])).toEqual([rect(0, 10, 80, 17)]);
  });
});
