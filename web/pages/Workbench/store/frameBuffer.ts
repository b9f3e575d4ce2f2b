import type { WorkbenchClock } from './storeTypes';

export interface FrameBuffer {
  push(apply: () => void): void;
  /** Drops what waits. The store stops listening first; frames of a later start apply as usual. */
  dispose(): void;
}

/** The time one animation frame spends applying; the list's render follows in the same frame. */
export const FRAME_BUDGET_MS = 10;

/**
 * Realtime frames wait for the next animation frame and are applied there together, in the order
 * they came, so a burst costs one render per animation frame instead of one per frame. A burst
 * longer than the frame's budget goes on in the next animation frames, from where it stopped. The
 * share is set by time alone: the first frames of a burst run in code the engine has not yet
 * optimised and are dear, so the first share is small and later ones grow as the code warms.
 */
export function createFrameBuffer(clock: WorkbenchClock, applyAll: (run: () => void) => void): FrameBuffer {
  let waiting: (() => void)[] = [];
  let scheduled = false;
  const schedule = () => {
    if (scheduled || !waiting.length) return;
    scheduled = true;
    clock.requestFrame(drain);
  };
  const drain = () => {
    scheduled = false;
    if (!waiting.length) return;
    // Frames pushed while these apply wait for the next animation frame.
    const end = waiting.length;
    const started = clock.now();
    const applying = waiting;
    let next = 0;
    try {
      applyAll(() => {
        do {
          const apply = applying[next] as () => void;
          next += 1;
          apply();
        } while (next < end && waiting === applying && clock.now() - started < FRAME_BUDGET_MS);
      });
    } finally {
      // A dispose while these applied dropped the list: what it held is gone.
      if (waiting === applying) waiting.splice(0, next);
      schedule();
    }
  };
  return {
    push(apply) {
      waiting.push(apply);
      schedule();
    },
    dispose() {
      waiting = [];
    },
  };
}
