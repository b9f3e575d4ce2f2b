import { memo, useRef, type ReactNode } from 'react';

/**
 * A dialog or drawer drawn only from its first opening on, and then again only while it is open,
 * or as it opens or closes: a closed one is left as it is whenever its page is drawn again (a
 * closed Ant Design dialog still runs its style and motion hooks at every drawing, and shows
 * nothing before it first opens). It opens drawn with what the page has then.
 */
export const DrawnWhileOpen = memo(
  function DrawnWhileOpen({ open, children }: { open: boolean; children: ReactNode }) {
    const opened = useRef(false);
    if (open) opened.current = true;
    return opened.current ? <>{children}</> : null;
  },
  (before, after) => !before.open && !after.open,
);
