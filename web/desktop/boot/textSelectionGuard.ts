import { canInstall } from './guardFlags';
import { createSelectionOverlay, type SelectionOverlay } from './selectionOverlay';
import { allowsSelectStart, createPressTracker, targetNode } from './selectionPresses';
import { editableFieldOf, selectedRange, selectionEditableRoot } from './selectors';
import { copyTextOf } from './textSegments';

export const TEXT_SELECTION_ROOT_CLASS = 'macNimbrelTextSelection';

/** Copies only the copyable text of a selection outside fields; a selection of none is dropped. */
function copyOnlyCopyableText(event: ClipboardEvent, overlay: SelectionOverlay): void {
  if (editableFieldOf(targetNode(event))) return;
  const selection = document.getSelection();
  const range = selectedRange(selection);
  if (!range || selectionEditableRoot(selection)) return;
  const text = copyTextOf(range);
  if (!text) {
    event.preventDefault();
    overlay.clearSelection();
    return;
  }
  if (!event.clipboardData) return;
  try {
    event.clipboardData.setData('text/plain', text);
    event.preventDefault();
  } catch {
    // The engine's own copy goes ahead.
  }
}

/** Redraws the overlay whenever the page moves, resizes or changes under it. */
function redrawOnPageChanges(overlay: SelectionOverlay): void {
  document.addEventListener('scroll', overlay.scheduleRender, true);
  window.addEventListener('resize', overlay.scheduleRender);
  window.addEventListener('focus', overlay.scheduleRender);
  new MutationObserver((records) => {
    if (records.some((record) => !overlay.owns(record.target))) overlay.scheduleRender();
  }).observe(document.body, {
    attributes: true,
    attributeFilter: ['aria-hidden', 'class', 'style', 'hidden'],
    childList: true,
    characterData: true,
    subtree: true,
  });
}

/**
 * Lets a selection cover only text meant to be copied, drawn by an overlay of our own instead of
 * the engine's highlight; presses elsewhere select nothing.
 */
export function installTextSelectionGuard(): void {
  if (!canInstall('__ondaroTextSelectionGuardInstalled') || !document.body) return;
  const overlay = createSelectionOverlay(document.body);
  window.__ondaroTextSelectionGuardInstalled = true;
  document.documentElement.classList.add(TEXT_SELECTION_ROOT_CLASS);
  const presses = createPressTracker();

  // A selection made by a press that may select nothing goes again.
  const enforce = () => {
    if (overlay.isClearing() || presses.current().kind !== 'blocked') return;
    const selection = document.getSelection();
    if (selectedRange(selection) && !selectionEditableRoot(selection)) overlay.clearSelection();
  };

  const onMouseUp = (event: MouseEvent) => {
    if (event.button !== 0) return;
    // Only a deferral past the browser's own handling of the release: nothing in it rejects.
    void Promise.resolve().then(() =>
      requestAnimationFrame(() => {
        enforce();
        presses.end();
        overlay.scheduleRender();
      }),
    );
    presses.forgetPressAfterClick();
  };

  document.addEventListener('mousedown', presses.onMouseDown, true);
  document.addEventListener(
    'mousemove',
    (event) => {
      overlay.scheduleRender();
      presses.onMouseMove(event);
    },
    true,
  );
  window.addEventListener('mouseup', onMouseUp);
  document.addEventListener('click', presses.onClick, true);
  window.addEventListener('blur', () => {
    presses.end();
    overlay.hide();
  });
  document.addEventListener(
    'selectstart',
    (event) => {
      if (!allowsSelectStart(presses.current(), event)) event.preventDefault();
    },
    true,
  );
  document.addEventListener('selectionchange', () => {
    enforce();
    overlay.scheduleRender();
  });
  redrawOnPageChanges(overlay);
  document.addEventListener('copy', (event) => copyOnlyCopyableText(event, overlay), true);
}
