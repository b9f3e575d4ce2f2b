import { useEffect, useRef, type MutableRefObject } from 'react';

/** Whether the component is still shown: answers that arrive after it left change nothing. */
export function useMountedRef(): MutableRefObject<boolean> {
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  return mounted;
}
