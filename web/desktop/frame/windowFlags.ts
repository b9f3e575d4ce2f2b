import { useCallback, useEffect, useRef, useState } from 'react';
import type { Unsubscribe } from '../../core/desktopPort/bridgeTypes';
import { getDesktopBridge } from '../getDesktopBridge';

export interface WindowFlags {
  maximized: boolean;
  pinned: boolean;
  pinBusy: boolean;
  /** Never rejects: a failure goes to `onPinFailed`. */
  togglePin(): Promise<void>;
}

/**
 * The window's maximised and always-on-top states, read afresh whenever custom mode begins; the
 * maximised state then follows the window's resizes. `onPinFailed` runs when a pin toggle fails.
 */
export function useWindowFlags(custom: boolean, onPinFailed: () => void): WindowFlags {
  const [maximized, setMaximized] = useState(false);
  const [pinned, setPinned] = useState(false);
  const [pinBusy, setPinBusy] = useState(false);
  const pinInFlight = useRef(false);

  useEffect(() => {
    if (!custom) return undefined;
    let active = true;
    let unsubscribe: Unsubscribe | undefined;
    // Never rejects: every call to the shell falls back on its own, and the bridge never rejects.
    void (async () => {
      const bridge = await getDesktopBridge();
      const [isMaximized, isPinned] = await Promise.all([
        bridge.isMaximized().catch(() => false),
        bridge.isAlwaysOnTop().catch(() => false),
      ]);
      if (!active) return;
      setMaximized(isMaximized);
      setPinned(isPinned);
      const stop = await bridge
        .onMaximizeChange((value) => {
          if (active) setMaximized(value);
        })
        .catch(() => undefined);
      // Custom mode may have ended while the subscription was being set up.
      if (active) unsubscribe = stop;
      else stop?.();
    })();
    return () => {
      active = false;
      unsubscribe?.();
    };
  }, [custom]);

  const togglePin = useCallback(async () => {
    if (pinInFlight.current) return;
    pinInFlight.current = true;
    setPinBusy(true);
    try {
      const bridge = await getDesktopBridge();
      const current = await bridge.isAlwaysOnTop();
      await bridge.setAlwaysOnTop(!current);
      setPinned(await bridge.isAlwaysOnTop());
    } catch {
      onPinFailed();
    } finally {
      pinInFlight.current = false;
      setPinBusy(false);
    }
  }, [onPinFailed]);

  return { maximized, pinned, pinBusy, togglePin };
}
