import { useSyncExternalStore } from 'react';
import { PAGE_EVENTS } from '../../core/desktopPort/shellSeam';

/** The page draws its own title bar exactly when the root's `windowsTitlebar` key is "custom". */
export function isCustomTitlebar(): boolean {
  return typeof document !== 'undefined' && document.documentElement.dataset.windowsTitlebar === 'custom';
}

/** Puts the page into the custom title-bar mode; `announce` tells the frame at once. */
export function markCustomTitlebar(announce: boolean): void {
  if (typeof document === 'undefined') return;
  document.documentElement.dataset.windowsTitlebar = 'custom';
  if (announce) window.dispatchEvent(new Event(PAGE_EVENTS.titlebarMode));
}

// The shell's title-bar script and the boot raise the mode event whenever the mode may have changed.
function subscribe(onChange: () => void): () => void {
  window.addEventListener(PAGE_EVENTS.titlebarMode, onChange);
  return () => window.removeEventListener(PAGE_EVENTS.titlebarMode, onChange);
}

/** The current title-bar mode, re-read on every mode event. */
export function useCustomTitlebar(): boolean {
  return useSyncExternalStore(subscribe, isCustomTitlebar);
}
