import { describe, expect, it } from 'vitest';
import { createFrameBuffer, FRAME_BUDGET_MS } from './frameBuffer';
import type { WorkbenchClock } from './storeTypes';

/** A clock whose frames run when the test says, and whose time moves as each frame is applied. */
function frameClock(costMs: number) {
  let time = 0;
  const frames: (() => void)[] = [];
  const clock = {
    now: () => time,
    requestFrame: (run: () => void) => frames.push(run),
  } as unknown as WorkbenchClock;
  const publishes: string[][] = [];
  let current: string[] = [];
  const buffer = createFrameBuffer(clock, (run) => {
    current = [];
    run();
    publishes.push(current);
  });
  const frame = (name: string) => () => {
    time += costMs;
    current.push(name);
  };
  const runFrames = () => {
    while (frames.length) (frames.shift() as () => void)();
  };
  return { buffer, frame, runFrames, publishes, pendingFrames: () => frames.length };
}

describe('createFrameBuffer', () => {
  it.each([
    { label: 'cheap frames share one publish', costMs: 0, count: 5, publishes: [5] },
    {
      label: 'a burst over the budget goes on in later frames',
      costMs: FRAME_BUDGET_MS / 2,
      count: 5,
      publishes: [2, 2, 1],
    },
    {
      label: 'a frame dearer than the budget stands alone',
      costMs: FRAME_BUDGET_MS * 3,
      count: 3,
      publishes: [1, 1, 1],
    },
  ])('$label', ({ costMs, count, publishes }) => {
    const fake = frameClock(costMs);
    const names = Array.from({ length: count }, (_, index) => `f${index}`);
    for (const name of names) fake.buffer.push(fake.frame(name));
    expect(fake.pendingFrames()).toBe(1);
    fake.runFrames();
    expect(fake.publishes.map((batch) => batch.length)).toEqual(publishes);
    expect(fake.publishes.flat()).toEqual(names);
  });

  it('keeps the order of frames that arrive while a burst is split, and drops all on dispose', () => {
    const fake = frameClock(FRAME_BUDGET_MS);
    fake.buffer.push(fake.frame('a'));
    fake.buffer.push(() => {
      fake.frame('b')();
      fake.buffer.push(fake.frame('d'));
    });
    fake.buffer.push(fake.frame('c'));
    fake.runFrames();
    expect(fake.publishes.flat()).toEqual(['a', 'b', 'c', 'd']);

    fake.buffer.push(fake.frame('e'));
    fake.buffer.dispose();
    fake.runFrames();
    expect(fake.publishes.flat()).toEqual(['a', 'b', 'c', 'd']);
  });
});
