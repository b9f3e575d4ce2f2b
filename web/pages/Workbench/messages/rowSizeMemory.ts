import { observeElementRect, type Rect, type VirtualItem, type Virtualizer } from '@tanstack/react-virtual';

/** Conversations whose row sizes are kept; the least recently closed go first. */
const KEPT_CONVERSATIONS = 100;

/**
 * What the message list measured while a conversation was open: its rows' sizes, and the list's
 * own size. A conversation opened again starts from them, so that opening it measures nothing
 * (each measure read before the rows are laid out forces a layout of the whole page); the rows'
 * resize observer still corrects any size that changed since.
 */
export class RowSizeMemory {
  private readonly rows = new Map<string, VirtualItem[]>();
  private rect: Rect | undefined;

  rowsOf(conversationId: string): VirtualItem[] | undefined {
    return this.rows.get(conversationId);
  }

  /** The list's size when it was last open, whatever the conversation. */
  lastRect(): Rect | undefined {
    return this.rect;
  }

  keep(conversationId: string, virtualizer: Virtualizer<HTMLDivElement, Element>): void {
    const rows = virtualizer.takeSnapshot();
    this.rows.delete(conversationId);
    if (rows.length > 0) this.rows.set(conversationId, rows);
    if (this.rows.size > KEPT_CONVERSATIONS) this.rows.delete(this.rows.keys().next().value as string);
    if (virtualizer.scrollRect) this.rect = virtualizer.scrollRect;
  }
}

/**
 * The list's size once laid out (read in its resize observer, when reading costs no layout),
 * for a list that starts from a size it already knows; without one, read at once.
 */
export function observeRectWhenLaidOut(
  known: Rect | undefined,
): (instance: Virtualizer<HTMLDivElement, Element>, report: (rect: Rect) => void) => void | (() => void) {
  return (instance, report) => {
    const element = instance.scrollElement;
    if (!known || !element || typeof ResizeObserver === 'undefined') return observeElementRect(instance, report);
    const observer = new ResizeObserver(() => report({ width: element.clientWidth, height: element.clientHeight }));
    observer.observe(element);
    return () => observer.disconnect();
  };
}
