import type { WorkbenchClock } from './storeTypes';

export interface FrameBuffer {
  push(apply: () => void): void;
  /** Drops what waits; nothing runs after this. */
  dispose(): void;
}

/**
 * Realtime frames wait for the next animation frame and are applied there together, in the order
 * they came, so a burst costs one render instead of one per frame.
 */
export function createFrameBuffer(clock: WorkbenchClock, applyAll: (run: () => void) => void): FrameBuffer {
  let waiting: (() => void)[] = [];
  let scheduled = false;
  let disposed = false;
  const drain = () => {
    scheduled = false;
    if (disposed) return;
    const batch = waiting;
    waiting = [];
    applyAll(() => {
      for (const apply of batch) apply();
    });
  };
  return {
    push(apply) {
      if (disposed) return;
      waiting.push(apply);
      if (scheduled) return;
      scheduled = true;
      clock.requestFrame(drain);
    },
    dispose() {
      disposed = true;
      waiting = [];
    },
  };
}
