import type { WorkbenchClock } from './storeTypes';

export interface FrameBuffer {
  push(apply: () => void): void;
  /** Drops what waits; nothing runs after this. */
  dispose(): void;
}

/**
 * The time one animation frame spends applying realtime frames. A burst larger than that goes on
 * in the next frames, so the list is drawn in between and no frame holds the page for long.
 */
export const FRAME_BUDGET_MS = 16;

/**
 * Realtime frames wait for the next animation frame and are applied there together, in the order
 * they came, so a burst costs one render per animation frame instead of one per realtime frame.
 */
export function createFrameBuffer(clock: WorkbenchClock, applyAll: (run: () => void) => void): FrameBuffer {
  let waiting: (() => void)[] = [];
  let scheduled = false;
  let disposed = false;
  const schedule = () => {
    if (scheduled || disposed || waiting.length === 0) return;
    scheduled = true;
    clock.requestFrame(drain);
  };
  const drain = () => {
    scheduled = false;
    if (disposed) return;
    const batch = waiting;
    waiting = [];
    const started = clock.now();
    let applied = 0;
    try {
      applyAll(() => {
        while (applied < batch.length) {
          const apply = batch[applied] as () => void;
          applied += 1;
          apply();
          if (clock.now() - started >= FRAME_BUDGET_MS) break;
        }
      });
    } finally {
      // What the budget left, and what came meanwhile, keeps its order for the next frame.
      if (!disposed) waiting = batch.slice(applied).concat(waiting);
      schedule();
    }
  };
  return {
    push(apply) {
      if (disposed) return;
      waiting.push(apply);
      schedule();
    },
    dispose() {
      disposed = true;
      waiting = [];
    },
  };
}
