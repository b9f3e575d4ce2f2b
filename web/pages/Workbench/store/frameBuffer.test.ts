import { describe, expect, it } from 'vitest';
import { createFrameBuffer, FRAME_BUDGET_MS, MOST_FRAMES_PER_BURST } from './frameBuffer';
import type { WorkbenchClock } from './storeTypes';

/** A buffer whose animation frames run when the test says, on a clock each applied frame moves on. */
function fakeBuffer(costMs: number) {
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
  const frame = (name: string, also?: () => void) => () => {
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
  it.each([
    { label: 'cheap frames share one publish', costMs: 0, count: 6, sizes: [6] },
    {
      label: 'a burst over the budget goes on in later frames',
      costMs: FRAME_BUDGET_MS / 3,
      count: 7,
      sizes: [3, 3, 1],
    },
    {
      label: 'a frame dearer than the budget is applied alone',
      costMs: FRAME_BUDGET_MS * 2,
      count: 3,
      sizes: [1, 1, 1],
    },
    {
      label: 'a burst of frames dearer than the budget takes a share per frame',
      costMs: FRAME_BUDGET_MS * 2,
      count: MOST_FRAMES_PER_BURST * 3,
      sizes: Array.from({ length: MOST_FRAMES_PER_BURST }, () => 3),
    },
  ])('$label, in the order the frames came', ({ costMs, count, sizes }) => {
    const fake = fakeBuffer(costMs);
    const names = Array.from({ length: count }, (_, index) => `f${index}`);
    for (const name of names) fake.buffer.push(fake.frame(name));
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
