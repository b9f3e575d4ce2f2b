import { useLayoutEffect, useState, type RefObject } from 'react';

const DRAG_HEADER = 'header[data-nimbrel-drag-region]';

/**
 * Whether the frame holds a page header that carries the drag region (the shell's engine has no
 * :has(), so the frame marks it with a class instead). Watched only while `active`.
 */
export function useDragHeader(frame: RefObject<HTMLElement | null>, active: boolean): boolean {
  const [present, setPresent] = useState(false);

  useLayoutEffect(() => {
    const element = frame.current;
    if (!active || !element) return undefined;
    // The header sits near the top of the tree, so the lookup stops early while it is there.
    const check = () => setPresent(element.querySelector(DRAG_HEADER) !== null);
    check();
    const observer = new MutationObserver(check);
    observer.observe(element, {
      childList: true,
      subtree: true,
      attributes: true,
      attributeFilter: ['data-nimbrel-drag-region'],
    });
    return () => observer.disconnect();
  }, [frame, active]);

  return active && present;
}
