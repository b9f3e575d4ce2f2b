import { useSyncExternalStore } from 'react';

/** Raised by the shell's title-bar script and by the boot whenever the mode may have changed. */
export const TITLEBAR_MODE_EVENT = 'Velmora:windows-titlebar-mode';

/** The page draws its own title bar exactly when the root's `windowsTitlebar` key is "custom". */
export function isCustomTitlebar(): boolean {
  return typeof document !== 'undefined' && document.documentElement.dataset.windowsTitlebar === 'custom';
}

/** Puts the page into the custom title-bar mode; `announce` tells the frame at once. */
export function markCustomTitlebar(announce: boolean): void {
  if (typeof document === 'undefined') return;
  document.documentElement.dataset.windowsTitlebar = 'custom';
  if (announce) window.dispatchEvent(new Event(TITLEBAR_MODE_EVENT));
}

function subscribe(onChange: () => void): () => void {
  window.addEventListener(TITLEBAR_MODE_EVENT, onChange);
  return () => window.removeEventListener(TITLEBAR_MODE_EVENT, onChange);
}

/** The current title-bar mode, re-read on every mode event. */
export function useCustomTitlebar(): boolean {
  return useSyncExternalStore(subscribe, isCustomTitlebar);
}
