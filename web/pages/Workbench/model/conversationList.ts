import { mergeConversation } from './conversationMerge';
import type { ConversationItem } from './conversationTypes';

/**
 * A held list of conversations by id, for a store that publishes a snapshot now and then:
 * an upsert, an insert and a move to the front each cost O(1), and the snapshot array is built
 * once per change set. Gives the lists of `upsertConversation` and `upsertConversationFirst`.
 * Entries are kept in a Map in reverse display order, so that the front is the Map's end:
 * setting a new id puts it first, setting a held id keeps its place, and delete then set
 * moves an entry to the front.
 */
export class ConversationList {
  private readonly entries = new Map<string, ConversationItem>();
  private snapshot: readonly ConversationItem[] | undefined = [];

  /** A list of the entries in display order; of repeated ids the first stays, entries without id are left out. */
  static from(list: readonly ConversationItem[]): ConversationList {
    const held = new ConversationList();
    for (let index = list.length - 1; index >= 0; index -= 1) {
      const item = list[index] as ConversationItem;
      if (!item.id) continue;
      held.entries.delete(item.id);
      held.entries.set(item.id, item);
    }
    held.snapshot = undefined;
    return held;
  }

  get size(): number {
    return this.entries.size;
  }

  get(id: string): ConversationItem | undefined {
    return this.entries.get(id);
  }

  /** As `upsertConversation`: merged in place, or put first when new. */
  upsert(item: ConversationItem): void {
    if (!item.id) return;
    const held = this.entries.get(item.id);
    this.entries.set(item.id, held ? mergeConversation(held, item) : item);
    this.snapshot = undefined;
  }

  /** As `upsertConversationFirst`: merged, then moved to the front. */
  upsertFirst(item: ConversationItem): void {
    if (!item.id) return;
    const held = this.entries.get(item.id);
    this.entries.delete(item.id);
    this.entries.set(item.id, held ? mergeConversation(held, item) : item);
    this.snapshot = undefined;
  }

  /** Replaces a held entry in place with a value made from it (a server copy merge, a local change). */
  update(id: string, change: (held: ConversationItem) => ConversationItem): void {
    const held = this.entries.get(id);
    if (!held) return;
    this.entries.set(id, change(held));
    this.snapshot = undefined;
  }

  remove(id: string): void {
    if (this.entries.delete(id)) this.snapshot = undefined;
  }

  /** The entries in display order; the same array until the next change. */
  items(): readonly ConversationItem[] {
    if (this.snapshot) return this.snapshot;
    // One pass from the back: the Map holds the entries in reverse display order.
    const items = new Array<ConversationItem>(this.entries.size);
    let index = items.length;
    for (const item of this.entries.values()) items[(index -= 1)] = item;
    this.snapshot = items;
    return items;
  }
}
