import { memo, type ReactNode } from 'react';

/**
 * A dialog or drawer drawn again only while it is open, or as it opens or closes: a closed one is
 * left as it is whenever its page is drawn again (a closed Ant Design dialog still runs its style
 * and motion hooks at every drawing). It opens drawn with what the page has then.
 */
export const DrawnWhileOpen = memo(
  function DrawnWhileOpen({ children }: { open: boolean; children: ReactNode }) {
    return <>{children}</>;
  },
  (before, after) => !before.open && !after.open,
);
