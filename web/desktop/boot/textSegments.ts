import { BLOCK_CONTAINER, copyableRootOf, isBlank } from './selectors';

/** One selected piece of a text node, with where it sits on screen and in the document. */
export interface TextSegment {
  node: Text;
  start: number;
  end: number;
  text: string;
  rects: DOMRect[];
  firstRect: DOMRect;
  lastRect: DOMRect;
  block: Element | null;
  cell: Element | null;
  row: Element | null;
}

function textNodesUnder(root: Node): Text[] {
  if (root.nodeType === Node.TEXT_NODE) return [root as Text];
  const owner = root.ownerDocument ?? (root as Document);
  const walker = owner.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const nodes: Text[] = [];
  while (walker.nextNode()) nodes.push(walker.currentNode as Text);
  return nodes;
}

function intersects(range: Range, node: Node): boolean {
  try {
    return range.intersectsNode(node);
  } catch {
    return false;
  }
}

function ownStyleVisible(element: Element): boolean {
  if (element.hasAttribute('hidden') || element.getAttribute('aria-hidden') === 'true') return false;
  const style = getComputedStyle(element);
  return (
    style.display !== 'none' &&
    style.visibility !== 'hidden' &&
    style.visibility !== 'collapse' &&
    style.opacity !== '0' &&
    style.getPropertyValue('content-visibility') !== 'hidden'
  );
}

/** Visibility of an element and all its ancestors, remembered for one walk over a range. */
function visibilityCache(): (element: Element | null) => boolean {
  const known = new Map<Element, boolean>();
  const visible = (element: Element | null): boolean => {
    if (!element) return true;
    const cached = known.get(element);
    if (cached !== undefined) return cached;
    const result = ownStyleVisible(element) && visible(element.parentElement);
    known.set(element, result);
    return result;
  };
  return visible;
}

/** The visible, copyable pieces of text that a range covers, in document order. */
export function textSegments(range: Range): TextSegment[] {
  const visible = visibilityCache();
  const segments: TextSegment[] = [];
  for (const node of textNodesUnder(range.commonAncestorContainer)) {
    const data = node.data;
    if (!data || !intersects(range, node)) continue;
    const parent = node.parentElement;
    const root = copyableRootOf(node);
    if (!parent || !root || !visible(root)) continue;
    const start = node === range.startContainer ? range.startOffset : 0;
    const end = node === range.endContainer ? range.endOffset : data.length;
    if (end <= start) continue;
    const text = data.slice(start, end);
    if (isBlank(text)) continue;
    const piece = node.ownerDocument.createRange();
    piece.setStart(node, start);
    piece.setEnd(node, end);
    const rects = Array.from(piece.getClientRects());
    const firstRect = rects[0];
    const lastRect = rects[rects.length - 1];
    if (!firstRect || !lastRect) continue;
    segments.push({
      node,
      start,
      end,
      text,
      rects,
      firstRect,
      lastRect,
      block: parent.closest(BLOCK_CONTAINER),
      cell: parent.closest('td, th'),
      row: parent.closest('tr'),
    });
  }
  return segments;
}

/** The text and the line breaks between the end of one segment and the start of the next. */
function stretchBetween(a: TextSegment, b: TextSegment): { text: string; breaks: number } {
  try {
    const between = a.node.ownerDocument.createRange();
    between.setStart(a.node, a.end);
    between.setEnd(b.node, b.start);
    return { text: between.toString(), breaks: between.cloneContents().querySelectorAll('br').length };
  } catch {
    return { text: '', breaks: 0 };
  }
}

function onSameLine(a: DOMRect, b: DOMRect): boolean {
  return Math.abs(a.top - b.top) <= Math.max(3, Math.min(a.height, b.height) / 2);
}

function separator(a: TextSegment, b: TextSegment): string {
  if (a.cell && b.cell && a.cell !== b.cell) return a.row && a.row === b.row ? '\t' : '\n';
  const stretch = stretchBetween(a, b);
  if (stretch.breaks > 0) {
    const blockEnds = a.block && b.block && a.block !== b.block;
    return '\n'.repeat(stretch.breaks + (blockEnds ? 1 : 0));
  }
  if (a.block && a.block === b.block) return /\s/.test(stretch.text) ? ' ' : '';
  if (onSameLine(a.lastRect, b.firstRect)) return ' ';
  return '\n';
}

function appendSegment(text: string, gap: string, next: string): string {
  if (gap === ' ' && (/\s$/.test(text) || /^\s/.test(next))) return text + next;
  if (gap.startsWith('\n') && text.endsWith('\n')) return text + gap.slice(1) + next;
  return text + gap + next;
}

const withBlanks = (text: string) => text.replace(/\u00a0/g, ' ');

/** What copying the range puts on the clipboard: its copyable text, laid out as it reads. */
export function copyTextOf(range: Range): string {
  const segments = textSegments(range);
  const [first, ...rest] = segments;
  if (!first) return '';
  let text = withBlanks(first.text);
  let previous = first;
  for (const segment of rest) {
    text = appendSegment(text, separator(previous, segment), withBlanks(segment.text));
    previous = segment;
  }
  return text;
}
