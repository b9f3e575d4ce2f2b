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

// A press on a copyable control that moves this far is a drag, not a click.
const DRAG_DISTANCE = 4;
// Pointer slack around text rectangles when telling whether a press lands on copyable text.
const HIT_SLACK = 1;

/** What the press in progress may select. */
export type Interaction =
  { kind: 'idle' } | { kind: 'editable'; field: Element } | { kind: 'copyable'; root: Element } | { kind: 'blocked' };

interface ControlPress {
  control: Element;
  dragged: boolean;
  x: number;
  y: number;
}

const IDLE: Interaction = { kind: 'idle' };

export function targetNode(event: Event): Node | null {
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

function touchesControl(selection: Selection | null, control: Element): boolean {
  const range = selectedRange(selection);
  if (!range) return false;
  return [range.startContainer, range.endContainer].some((node) => {
    const element = elementOf(node);
    return element !== null && control.contains(element);
  });
}

/** What a left press at this event may select: a field, copyable text under the pointer, or nothing. */
function interactionAt(event: MouseEvent): Interaction {
  const element = elementOf(targetNode(event));
  const field = element?.closest(EDITABLE_FIELD);
  if (field) return { kind: 'editable', field };
  const selectionField = selectionEditableRoot(document.getSelection());
  if (selectionField && element?.closest(CONTROL)) return { kind: 'editable', field: selectionField };
  const root = copyableRootOf(element);
  if (element && root && pointOnCopyableText(root, event.clientX, event.clientY)) return { kind: 'copyable', root };
  return { kind: 'blocked' };
}

/** Whether the engine may start a selection now; a selection the page makes itself always may. */
export function allowsSelectStart(interaction: Interaction, event: Event): boolean {
  if (!event.isTrusted) return true;
  if (interaction.kind === 'editable' || interaction.kind === 'copyable') return true;
  if (interaction.kind === 'blocked') return false;
  const field = editableFieldOf(targetNode(event));
  const active = document.activeElement;
  return field !== null && active !== null && field.contains(active);
}

/**
 * Follows the left button: what the press may select, and whether a press on a copyable control
 * selected or dragged, so that its click does not act.
 */
export function createPressTracker() {
  let interaction: Interaction = IDLE;
  let press: ControlPress | null = null;

  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0) return;
    press = null;
    interaction = interactionAt(event);
    if (interaction.kind !== 'copyable') return;
    const control = elementOf(targetNode(event))?.closest(CONTROL);
    if (control?.matches(COPYABLE_CONTROL)) press = { control, dragged: false, x: event.clientX, y: event.clientY };
  };

  const onMouseMove = (event: MouseEvent) => {
    if (!press || press.dragged) return;
    if (Math.hypot(event.clientX - press.x, event.clientY - press.y) >= DRAG_DISTANCE) press.dragged = true;
  };

  // The click that follows a release still sees the press.
  const forgetPressAfterClick = () => {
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

  return {
    current: () => interaction,
    end: () => {
      interaction = IDLE;
    },
    onMouseDown,
    onMouseMove,
    forgetPressAfterClick,
    onClick,
  };
}
