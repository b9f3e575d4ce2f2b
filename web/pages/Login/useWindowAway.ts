import { useEffect, useState } from 'react';
import type { WindowState } from '../../core/desktopPort';
import { getDesktopBridge } from '../../desktop';

/** How often an unfocused window is asked whether it was minimised. */
export const AWAY_CHECK_MS = 1000;

type ReadWindowState = () => Promise<Pick<WindowState, 'minimized'>>;

const readDesktopWindowState: ReadWindowState = () => getDesktopBridge().then((bridge) => bridge.getWindowState());

/**
 * True while nobody can see the page: it is hidden, or its window is minimised (the engine keeps
 * a minimised window's page "visible", so an unfocused window is asked now and then).
 */
export function useWindowAway(readState: ReadWindowState = readDesktopWindowState): boolean {
  const [hidden, setHidden] = useState(() => document.visibilityState === 'hidden');
  const [minimized, setMinimized] = useState(false);

  useEffect(() => {
    let timer: ReturnType<typeof setInterval> | undefined;
    let disposed = false;
    const check = () => {
      readState().then(
        (state) => !disposed && setMinimized(state.minimized),
        () => undefined,
      );
    };
    const onVisibility = () => setHidden(document.visibilityState === 'hidden');
    const onBlur = () => {
      if (timer === undefined) timer = setInterval(check, AWAY_CHECK_MS);
    };
    const onFocus = () => {
      clearInterval(timer);
      timer = undefined;
      setMinimized(false);
    };
    document.addEventListener('visibilitychange', onVisibility);
    window.addEventListener('blur', onBlur);
    window.addEventListener('focus', onFocus);
    if (!document.hasFocus()) onBlur();
    return () => {
      disposed = true;
      clearInterval(timer);
      document.removeEventListener('visibilitychange', onVisibility);
      window.removeEventListener('blur', onBlur);
      window.removeEventListener('focus', onFocus);
    };
  }, [readState]);

  return hidden || minimized;
}
