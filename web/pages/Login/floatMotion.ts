import { useEffect, type RefObject } from 'react';

/**
 * How often the badges move. With software rendering every frame the page draws costs the same,
 * however little changes, so the badges step together on one slow clock instead of animating
 * every frame: at this rate a step is at most 4.5 px (the fastest loop, halfway through a way).
 */
export const FLOAT_TICK_MS = 800;
const FLOAT_UP_PX = 6;
const FLOAT_DOWN_PX = 8;
const REDUCED_MOTION = '(prefers-reduced-motion: reduce)';

export interface FloatTiming {
  /** Seconds for one way, up to down or back. */
  duration: number;
  /** Seconds before the badge starts moving. */
  delay: number;
}

/** The badge's offset in px at a time in seconds: eased back and forth between 6 px up and 8 px down. */
export function floatOffset(timeSeconds: number, { duration, delay }: FloatTiming): number {
  const phase = (Math.max(0, timeSeconds - delay) / duration) % 2;
  const way = phase <= 1 ? phase : 2 - phase;
  const eased = way < 0.5 ? 2 * way * way : 1 - 2 * (1 - way) * (1 - way);
  return -FLOAT_UP_PX + (FLOAT_UP_PX + FLOAT_DOWN_PX) * eased;
}

/**
 * Moves each badge (element i with timing i) while the page is shown; they stand still while it
 * is hidden and with reduced motion.
 */
export function useFloatingBadges(badges: RefObject<(HTMLElement | null)[]>, timings: readonly FloatTiming[]): void {
  useEffect(() => {
    const reducedMotion = window.matchMedia?.(REDUCED_MOTION);
    const start = performance.now();
    let timer: ReturnType<typeof setInterval> | undefined;
    const place = () => {
      const seconds = (performance.now() - start) / 1000;
      badges.current?.forEach((badge, index) => {
        const timing = timings[index];
        if (badge && timing) badge.style.transform = `translateY(${floatOffset(seconds, timing).toFixed(1)}px)`;
      });
    };
    const stop = () => {
      clearInterval(timer);
      timer = undefined;
    };
    const follow = () => {
      if (reducedMotion?.matches) {
        stop();
        badges.current?.forEach((badge) => badge?.style.removeProperty('transform'));
      } else if (document.visibilityState === 'hidden') {
        stop();
      } else if (timer === undefined) {
        place();
        timer = setInterval(place, FLOAT_TICK_MS);
      }
    };
    follow();
    document.addEventListener('visibilitychange', follow);
    reducedMotion?.addEventListener?.('change', follow);
    return () => {
      stop();
      document.removeEventListener('visibilitychange', follow);
      reducedMotion?.removeEventListener?.('change', follow);
    };
  }, [badges, timings]);
}
