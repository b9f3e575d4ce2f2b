import { overlayRects, type RectLike } from './overlayRects';
import { selectedRange, selectionEditableRoot } from './selectors';
import { textSegments } from './textSegments';

export const SELECTION_OVERLAY_CLASS = 'macNimbrelSelectionOverlay';

/** Our own drawing of the page's selection, in place of the engine's highlight. */
export interface SelectionOverlay {
  /** Removes the selection and its drawing. */
  clearSelection(): void;
  /** True while `clearSelection` runs: the selection change then is its own. */
  isClearing(): boolean;
  /** Removes the drawing and keeps the selection. */
  hide(): void;
  /** Draws the selection anew on the next frame; however many calls arrive, once a frame. */
  scheduleRender(): void;
  /** Whether a change of the page at this node is the overlay's own drawing. */
  owns(node: Node): boolean;
}

function isAttached(selection: Selection): boolean {
  const inPage = (node: Node | null) => node !== null && (node === document || document.documentElement.contains(node));
  return inPage(selection.anchorNode) && inPage(selection.focusNode);
}

function boxAt(rect: RectLike): HTMLElement {
  const box = document.createElement('i');
  box.style.left = `${rect.left}px`;
  box.style.top = `${rect.top}px`;
  box.style.width = `${rect.width}px`;
  box.style.height = `${rect.height}px`;
  return box;
}

/** Adds the overlay to `parent`; it draws only the copyable text of a selection outside fields. */
export function createSelectionOverlay(parent: HTMLElement): SelectionOverlay {
  const overlay = document.createElement('div');
  overlay.className = SELECTION_OVERLAY_CLASS;
  overlay.setAttribute('aria-hidden', 'true');
  parent.append(overlay);
  let clearing = false;
  let frame: number | null = null;

  const hide = () => overlay.replaceChildren();

  const clearSelection = () => {
    const selection = document.getSelection();
    if (!selection || selection.rangeCount === 0 || clearing) return;
    clearing = true;
    try {
      selection.removeAllRanges();
    } finally {
      clearing = false;
    }
    hide();
  };

  const render = () => {
    const selection = document.getSelection();
    const range = selectedRange(selection);
    if (!selection || !range || selectionEditableRoot(selection)) return hide();
    if (!isAttached(selection)) return clearSelection();
    const segments = textSegments(range);
    if (segments.length === 0) return clearSelection();
    overlay.replaceChildren(...overlayRects(segments.flatMap((segment) => segment.rects)).map(boxAt));
  };

  const scheduleRender = () => {
    if (frame !== null) return;
    frame = requestAnimationFrame(() => {
      frame = null;
      render();
    });
  };

  return { clearSelection, isClearing: () => clearing, hide, scheduleRender, owns: (node) => overlay.contains(node) };
}
