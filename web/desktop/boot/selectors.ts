/** Where the input guards look; each selector is used as written. */
export const EDITABLE_FIELD =
  'input:not(:disabled), textarea:not(:disabled), [contenteditable="true"], [contenteditable="plaintext-only"]';
export const CONTROL =
  'button, [role="button"], .ant-btn, .ant-tabs-tab, .ant-segmented, .ant-select-selector, .ant-picker, .ant-pagination, .ant-switch, .ant-upload, .ant-dropdown, .ant-menu, .ant-checkbox-wrapper, .ant-radio-wrapper';
export const COPYABLE_CONTROL = '[data-copyable-control="true"]';
export const COPYABLE_TEXT = '.copyableText, .ant-statistic-content-value, .ant-statistic-content-suffix';
export const BLOCK_CONTAINER =
  'p, div, li, pre, blockquote, section, article, header, footer, tr, td, th, h1, h2, h3, h4, h5, h6';

/** The node itself when it is an element, else its parent element. */
export function elementOf(node: Node | null | undefined): Element | null {
  if (!node) return null;
  return node.nodeType === Node.ELEMENT_NODE ? (node as Element) : node.parentElement;
}

export function editableFieldOf(node: Node | null | undefined): Element | null {
  return elementOf(node)?.closest(EDITABLE_FIELD) ?? null;
}

/** The copyable text around a node; none inside a control that is not itself copyable. */
export function copyableRootOf(node: Node | null | undefined): Element | null {
  const element = elementOf(node);
  if (!element) return null;
  const control = element.closest(CONTROL);
  if (control && !control.matches(COPYABLE_CONTROL)) return null;
  return element.closest(COPYABLE_TEXT);
}

/** The one editable field that holds both ends of the selection's first range, or none. */
export function selectionEditableRoot(selection: Selection | null): Element | null {
  if (!selection || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  const start = editableFieldOf(range.startContainer);
  return start && start === editableFieldOf(range.endContainer) ? start : null;
}

/** The selection's first range when it covers something, else none. */
export function selectedRange(selection: Selection | null): Range | null {
  if (!selection || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  return range.collapsed ? null : range;
}

export const isBlank = (text: string) => text.trim() === '';
