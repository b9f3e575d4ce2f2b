import { canInstall } from './guardFlags';
import { overlayRects } from './overlayRects';
import {
  CONTROL,
  COPYABLE_CONTROL,
  copyableRootOf,
  EDITABLE_FIELD,
  editableFieldOf,
  elementOf,
  isBlank,
  selectedRange,
  selectionEditableRoot,
} from './selectors';
import { copyTextOf, textSegments } from './textSegments';

export const SELECTION_OVERLAY_CLASS = 'macNimbrelSelectionOverlay';
export const TEXT_SELECTION_ROOT_CLASS = 'macNimbrelTextSelection';

// A press on a copyable control that moves this far is a drag, not a click.
const DRAG_DISTANCE = 4;
// Pointer slack around text rectangles when telling whether a press lands on copyable text.
const HIT_SLACK = 1;

type Interaction =
  { kind: 'idle' } | { kind: 'editable'; field: Element } | { kind: 'copyable'; root: Element } | { kind: 'blocked' };

interface ControlPress {
  control: Element;
  dragged: boolean;
  x: number;
  y: number;
}

const IDLE: Interaction = { kind: 'idle' };

function targetNode(event: Event): Node | null {
  return event.target instanceof Node ? event.target : null;
}

function pointOnCopyableText(root: Element, x: number, y: number): boolean {
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const range = document.createRange();
  while (walker.nextNode()) {
    const node = walker.currentNode as Text;
    if (isBlank(node.data) || !copyableRootOf(node)) continue;
    range.selectNodeContents(node);
    const hit = Array.from(range.getClientRects()).some(
      (rect) =>
        x >= rect.left - HIT_SLACK &&
        x <= rect.right + HIT_SLACK &&
        y >= rect.top - HIT_SLACK &&
        y <= rect.bottom + HIT_SLACK,
    );
    if (hit) return true;
  }
  return false;
}

function isAttached(selection: Selection): boolean {
  const inPage = (node: Node | null) => node !== null && (node === document || document.documentElement.contains(node));
  return inPage(selection.anchorNode) && inPage(selection.focusNode);
}

function touchesControl(selection: Selection | null, control: Element): boolean {
  const range = selectedRange(selection);
  if (!range) return false;
  return [range.startContainer, range.endContainer].some((node) => {
    const element = elementOf(node);
    return element !== null && control.contains(element);
  });
}

/**
 * Lets a selection cover only text meant to be copied, drawn by an overlay of our own instead of
 * the engine's highlight; presses elsewhere select nothing.
 */
export function installTextSelectionGuard(): void {
  if (!canInstall('__ondaroTextSelectionGuardInstalled') || !document.body) return;
  const overlay = document.createElement('div');
  overlay.className = SELECTION_OVERLAY_CLASS;
  overlay.setAttribute('aria-hidden', 'true');
  document.body.append(overlay);
  window.__ondaroTextSelectionGuardInstalled = true;
  document.documentElement.classList.add(TEXT_SELECTION_ROOT_CLASS);

  let interaction: Interaction = IDLE;
  let clearing = false;
  let frame: number | null = null;
  let press: ControlPress | null = null;

  const clearSelection = () => {
    const selection = document.getSelection();
    if (!selection || selection.rangeCount === 0 || clearing) return;
    clearing = true;
    try {
      selection.removeAllRanges();
    } finally {
      clearing = false;
    }
    overlay.replaceChildren();
  };

  const render = () => {
    const selection = document.getSelection();
    const range = selectedRange(selection);
    if (!selection || !range || selectionEditableRoot(selection)) {
      overlay.replaceChildren();
      return;
    }
    if (!isAttached(selection)) return clearSelection();
    const segments = textSegments(range);
    if (segments.length === 0) return clearSelection();
    const boxes = overlayRects(segments.flatMap((segment) => segment.rects)).map((rect) => {
      const box = document.createElement('i');
      box.style.left = `${rect.left}px`;
      box.style.top = `${rect.top}px`;
      box.style.width = `${rect.width}px`;
      box.style.height = `${rect.height}px`;
      return box;
    });
    overlay.replaceChildren(...boxes);
  };

  // However many events arrive, the overlay is drawn at most once per frame.
  const scheduleRender = () => {
    if (frame !== null) return;
    frame = requestAnimationFrame(() => {
      frame = null;
      render();
    });
  };

  const enforce = () => {
    if (clearing || interaction.kind !== 'blocked') return;
    const selection = document.getSelection();
    if (selectedRange(selection) && !selectionEditableRoot(selection)) clearSelection();
  };

  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0) return;
    press = null;
    const element = elementOf(targetNode(event));
    const field = element?.closest(EDITABLE_FIELD);
    if (field) {
      interaction = { kind: 'editable', field };
      return;
    }
    const selectionField = selectionEditableRoot(document.getSelection());
    if (selectionField && element?.closest(CONTROL)) {
      interaction = { kind: 'editable', field: selectionField };
      return;
    }
    const root = copyableRootOf(element);
    if (element && root && pointOnCopyableText(root, event.clientX, event.clientY)) {
      interaction = { kind: 'copyable', root };
      const control = element.closest(CONTROL);
      if (control?.matches(COPYABLE_CONTROL)) {
        press = { control, dragged: false, x: event.clientX, y: event.clientY };
      }
      return;
    }
    interaction = { kind: 'blocked' };
  };

  const onMouseMove = (event: MouseEvent) => {
    scheduleRender();
    if (press && !press.dragged) {
      const moved = Math.hypot(event.clientX - press.x, event.clientY - press.y);
      if (moved >= DRAG_DISTANCE) press.dragged = true;
    }
  };

  const onMouseUp = (event: MouseEvent) => {
    if (event.button !== 0) return;
    // Only a deferral past the browser's own handling of the release: nothing in it rejects.
    void Promise.resolve().then(() =>
      requestAnimationFrame(() => {
        enforce();
        interaction = IDLE;
        scheduleRender();
      }),
    );
    // The click that follows this release still sees the press.
    setTimeout(() => {
      press = null;
    }, 0);
  };

  const onClick = (event: MouseEvent) => {
    const element = elementOf(targetNode(event));
    if (!press || !element || !press.control.contains(element)) return;
    if (!press.dragged && !touchesControl(document.getSelection(), press.control)) return;
    event.preventDefault();
    event.stopPropagation();
    press = null;
  };

  const onSelectStart = (event: Event) => {
    if (!event.isTrusted) return;
    if (interaction.kind === 'editable' || interaction.kind === 'copyable') return;
    if (interaction.kind === 'idle') {
      const field = editableFieldOf(targetNode(event));
      const active = document.activeElement;
      if (field && active && field.contains(active)) return;
    }
    event.preventDefault();
  };

  const onCopy = (event: ClipboardEvent) => {
    if (editableFieldOf(targetNode(event))) return;
    const selection = document.getSelection();
    const range = selectedRange(selection);
    if (!range || selectionEditableRoot(selection)) return;
    const text = copyTextOf(range);
    if (!text) {
      event.preventDefault();
      clearSelection();
      return;
    }
    if (!event.clipboardData) return;
    try {
      event.clipboardData.setData('text/plain', text);
      event.preventDefault();
    } catch {
      // The engine's own copy goes ahead.
    }
  };

  document.addEventListener('mousedown', onMouseDown, true);
  document.addEventListener('mousemove', onMouseMove, true);
  window.addEventListener('mouseup', onMouseUp);
  document.addEventListener('click', onClick, true);
  window.addEventListener('blur', () => {
    interaction = IDLE;
    overlay.replaceChildren();
  });
  document.addEventListener('selectstart', onSelectStart, true);
  document.addEventListener('selectionchange', () => {
    enforce();
    scheduleRender();
  });
  document.addEventListener('scroll', scheduleRender, true);
  window.addEventListener('resize', scheduleRender);
  window.addEventListener('focus', scheduleRender);
  new MutationObserver((records) => {
    if (records.some((record) => !overlay.contains(record.target))) scheduleRender();
  }).observe(document.body, {
    attributes: true,
    attributeFilter: ['aria-hidden', 'class', 'style', 'hidden'],
    childList: true,
    characterData: true,
    subtree: true,
  });
  document.addEventListener('copy', onCopy, true);
}
