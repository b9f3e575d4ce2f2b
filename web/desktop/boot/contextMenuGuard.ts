import { canInstall } from './guardFlags';
import { EDITABLE_FIELD, elementOf, isBlank, selectedRange } from './selectors';

function pointerOnSelection(x: number, y: number): boolean {
  const selection = document.getSelection();
  const range = selectedRange(selection);
  if (!range || !selection || isBlank(selection.toString())) return false;
  return Array.from(range.getClientRects()).some(
    (rect) => x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom,
  );
}

/** No browser menu on the page, except in editable fields and over selected text. */
export function installContextMenuGuard(): void {
  if (!canInstall('__ondaroContextMenuGuardInstalled')) return;
  window.__ondaroContextMenuGuardInstalled = true;
  document.addEventListener(
    'contextmenu',
    (event) => {
      if (elementOf(event.target as Node | null)?.closest(EDITABLE_FIELD)) return;
      if (pointerOnSelection(event.clientX, event.clientY)) return;
      event.preventDefault();
    },
    true,
  );
}
