import { useSyncExternalStore } from 'react';
import type { PresenceClock } from '../store/storeTypes';

/** The time of the clock's last tick; the component reading it renders on each tick. */
export const useClock = (clock: PresenceClock) => useSyncExternalStore(clock.subscribe, clock.getSnapshot);

/** A text made from the clock: on a tick only this text renders, not the view around it. */
export function ClockText({ clock, text }: { clock: PresenceClock; text: (now: number) => string }) {
  return <>{text(useClock(clock))}</>;
}
