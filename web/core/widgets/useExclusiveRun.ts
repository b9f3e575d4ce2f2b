import { useCallback, useMemo, useRef, type MutableRefObject } from 'react';
import { useMountedRef } from './useMountedRef';

export interface ExclusiveRun {
  /**
   * Runs one step at a time: a step asked for while another runs is dropped. `mark` shows the
   * step running and, unless the component has gone, ended.
   */
  run(mark: (on: boolean) => void, work: () => Promise<void>): Promise<void>;
  /** Whether a step runs now. */
  running(): boolean;
  mounted: MutableRefObject<boolean>;
}

/** One step at a time for the steps of one component (save, checks, plays). */
export function useExclusiveRun(): ExclusiveRun {
  const busy = useRef(false);
  const mounted = useMountedRef();
  const run = useCallback(
    async (mark: (on: boolean) => void, work: () => Promise<void>) => {
      if (busy.current) return;
      busy.current = true;
      mark(true);
      try {
        await work();
      } finally {
        busy.current = false;
        if (mounted.current) mark(false);
      }
    },
    [mounted],
  );
  const running = useCallback(() => busy.current, []);
  return useMemo(() => ({ run, running, mounted }), [run, running, mounted]);
}
