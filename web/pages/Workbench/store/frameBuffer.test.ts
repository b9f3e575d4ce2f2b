// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { createFrameBuffer, FRAME_BUDGET_MS } from './frameBuffer';
import type { WorkbenchClock } from './storeTypes';

/** A buffer whose animation frames run when the test says, on a clock each applied frame moves on. */
function fakeBuffer(defaultCostMs: number) {
  let time = 0;
  const frames: (() => void)[] = [];
  const clock = { now: () => time, requestFrame: (run: () => void) => frames.push(run) } as unknown as WorkbenchClock;
  const publishes: string[][] = [];
  let current: string[] = [];
  const buffer = createFrameBuffer(clock, (run) => {
    current = [];
    run();
    publishes.push(current);
  });
  const frame =
    (name: string, also?: () => void, costMs = defaultCostMs) =>
    () => {
      time += costMs;
      current.push(name);
      also?.();
    };
  const runFrames = () => {
    while (frames.length) (frames.shift() as () => void)();
  };
  return { buffer, frame, runFrames, publishes, waiting: () => frames.length };
}

describe('the frame buffer', () => {
  const budget = FRAME_BUDGET_MS;
  it.each([
    { label: 'cheap frames share one publish', costs: [0, 0, 0, 0, 0, 0], sizes: [6] },
    { label: 'a burst over the budget goes on in later frames', costs: Array(7).fill(budget / 3), sizes: [3, 3, 1] },
    {
      label: 'a frame dearer than the budget is applied alone',
      costs: [budget * 2, budget * 2, budget * 2],
      sizes: [1, 1, 1],
    },
    {
      label: 'the share grows as the frames get cheaper (the code warms)',
      costs: [budget, budget, ...Array(8).fill(budget / 4)],
      sizes: [1, 1, 4, 4],
    },
  ])('$label, in the order the frames came', ({ costs, sizes }) => {
    const fake = fakeBuffer(0);
    const names = costs.map((_, index) => `f${index}`);
    costs.forEach((cost, index) => fake.buffer.push(fake.frame(names[index] as string, undefined, cost)));
    expect(fake.waiting()).toBe(1);
    fake.runFrames();
    expect(fake.publishes.map((publish) => publish.length)).toEqual(sizes);
    expect(fake.publishes.flat()).toEqual(names);
  });

  it('puts frames that come while a burst is split after the ones waiting, and drops what waits on dispose', () => {
    const fake = fakeBuffer(FRAME_BUDGET_MS);
    fake.buffer.push(fake.frame('a', () => fake.buffer.push(fake.frame('d'))));
    fake.buffer.push(fake.frame('b'));
    fake.buffer.push(fake.frame('c'));
    fake.runFrames();
    expect(fake.publishes).toEqual([['a'], ['b'], ['c'], ['d']]);

    // A dispose drops what waits, also while a burst is applied; a store started again applies anew.
    const cheap = fakeBuffer(0);
    cheap.buffer.push(cheap.frame('e', () => cheap.buffer.dispose()));
    cheap.buffer.push(cheap.frame('f'));
    cheap.runFrames();
    cheap.buffer.push(cheap.frame('x'));
    cheap.buffer.dispose();
    cheap.runFrames();
    cheap.buffer.push(cheap.frame('g'));
    cheap.runFrames();
    expect(cheap.publishes).toEqual([['e'], ['g']]);
  });
});
