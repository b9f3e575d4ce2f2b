import { useSyncExternalStore } from 'react';

/**
 * One clock for every running duration on the page: it ticks on each whole second while a figure
 * on screen reads it and the page is shown, so all labels move in the same task and nothing else
 * renders.
 * A hidden page gets no ticks; the clock catches up when it is shown again.
 */
const listeners = new Set<() => void>();
let now = Date.now();
let timer: ReturnType<typeof setTimeout> | undefined;

function schedule() {
  clearTimeout(timer);
  timer = undefined;
  if (listeners.size === 0 || document.visibilityState === 'hidden') return;
  timer = setTimeout(tick, 1000 - (Date.now() % 1000));
}

function tick() {
  now = Date.now();
  for (const listener of listeners) listener();
  schedule();
}

function onVisibilityChange() {
  if (document.visibilityState === 'hidden') schedule();
  else tick();
}

function subscribe(listener: () => void): () => void {
  if (listeners.size === 0) {
    now = Date.now();
    document.addEventListener('visibilitychange', onVisibilityChange);
  }
  listeners.add(listener);
  schedule();
  return () => {
    listeners.delete(listener);
    if (listeners.size > 0) return;
    document.removeEventListener('visibilitychange', onVisibilityChange);
    schedule();
  };
}

const read = () => now;

const subscribeNothing = () => () => undefined;

/** The time of the clock's last tick (ms); a reader that is not `running` holds the clock back no longer. */
export function useSecondClock(running = true): number {
  return useSyncExternalStore(running ? subscribe : subscribeNothing, read);
}
