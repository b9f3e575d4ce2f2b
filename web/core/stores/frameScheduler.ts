import type { Scheduler } from './externalStore';

/** A hidden page gets no animation frames; its renders can wait for a throttled timer instead. */
export const HIDDEN_FRAME_DELAY_MS = 100;

/**
 * The next animation frame, so a burst of realtime frames costs one render per frame. Whichever
 * comes first of the frame and a timer runs the callback: a page hidden after the request still
 * hears of the change.
 */
export const nextFrame: Scheduler = (callback) => {
  let frame: number | undefined;
  const run = () => {
    clearTimeout(timer);
    if (frame !== undefined) cancelAnimationFrame(frame);
    callback();
  };
  const timer = setTimeout(run, HIDDEN_FRAME_DELAY_MS);
  if (typeof requestAnimationFrame === 'function' && document.visibilityState !== 'hidden') {
    frame = requestAnimationFrame(run);
  }
};
