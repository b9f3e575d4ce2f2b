import { mergeConversation } from './conversationMerge';
import type { ConversationItem } from './conversationTypes';

/**
 * A held list of conversations by id, for a store that publishes a snapshot now and then:
 * an upsert, an insert and a move to the front each cost O(1), and the snapshot array is built
 * once per change set. Gives the lists of `upsertConversation` and `upsertConversationFirst`.
 * Entries are kept in a Map in reverse display order, so that the front is the Map's end:
 * setting a new id puts it first, setting a held id keeps its place, and delete then set
 * moves an entry to the front.
 *
 * For views that derive rows from the arrays, the list also tells which ids changed between two
 * arrays it made (`changedBetween`) and each entry's place as a number (`orderOf`).
 */
export class ConversationList {
  private readonly entries = new Map<string, ConversationItem>();
  /** Each entry's place: a larger number comes first; set when the entry is put first, kept by an update. */
  private readonly orders = new Map<string, number>();
  private lastOrder = 0;
  /** The ids changed, in order; `journalStart` is the change count before its first. */
  private journal: string[] = [];
  private journalStart = 0;
  private snapshot: readonly ConversationItem[] | undefined = [];

  /** A list of the entries in display order; of repeated ids the first stays, entries without id are left out. */
  static from(list: readonly ConversationItem[]): ConversationList {
    const held = new ConversationList();
    for (let index = list.length - 1; index >= 0; index -= 1) {
      const item = list[index] as ConversationItem;
      if (!item.id) continue;
      held.entries.delete(item.id);
      held.entries.set(item.id, item);
      held.orders.set(item.id, (held.lastOrder += 1));
    }
    // A list of distinct ids is its own first array: views that derived rows from it follow on.
    if (held.entries.size === list.length) madeBy.set(list, { list: held, changes: 0 });
    held.snapshot = held.entries.size === list.length ? list : undefined;
    return held;
  }

  /**
   * The ids changed (set, moved, updated or removed) from the array `earlier` to the array
   * `later`, both made by one list's `items()`; undefined when they are not, or when the changes
   * between them are no longer kept.
   */
  static changedBetween(
    earlier: readonly ConversationItem[],
    later: readonly ConversationItem[],
  ): ReadonlySet<string> | undefined {
    const from = madeBy.get(earlier);
    const to = madeBy.get(later);
    if (!from || !to || from.list !== to.list || from.changes > to.changes) return undefined;
    const { journal, journalStart } = from.list;
    if (from.changes < journalStart) return undefined;
    return new Set(journal.slice(from.changes - journalStart, to.changes - journalStart));
  }

  /** The list whose entries `array` holds as they are now: made by its `items()`, with no change since. */
  static currentListOf(array: readonly ConversationItem[]): ConversationList | undefined {
    const made = madeBy.get(array);
    return made && made.changes === made.list.journalStart + made.list.journal.length ? made.list : undefined;
  }

  /** The entry's place as a number, larger first: ordering the entries by it gives `items()`'s order. */
  orderOf(id: string): number | undefined {
    return this.orders.get(id);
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
    if (!held) this.orders.set(item.id, (this.lastOrder += 1));
    this.note(item.id);
  }

  /** As `upsertConversationFirst`: merged, then moved to the front. */
  upsertFirst(item: ConversationItem): void {
    if (!item.id) return;
    const held = this.entries.get(item.id);
    this.entries.delete(item.id);
    this.entries.set(item.id, held ? mergeConversation(held, item) : item);
    this.orders.set(item.id, (this.lastOrder += 1));
    this.note(item.id);
  }

  /** Replaces a held entry in place with a value made from it (a server copy merge, a local change). */
  update(id: string, change: (held: ConversationItem) => ConversationItem): void {
    const held = this.entries.get(id);
    if (!held) return;
    this.entries.set(id, change(held));
    this.note(id);
  }

  remove(id: string): void {
    if (!this.entries.delete(id)) return;
    this.orders.delete(id);
    this.note(id);
  }

  /** The entries in display order; the same array until the next change. */
  items(): readonly ConversationItem[] {
    if (this.snapshot) return this.snapshot;
    // One pass from the back: the Map holds the entries in reverse display order.
    const items = new Array<ConversationItem>(this.entries.size);
    let index = items.length;
    for (const item of this.entries.values()) items[(index -= 1)] = item;
    this.snapshot = items;
    madeBy.set(items, { list: this, changes: this.journalStart + this.journal.length });
    return items;
  }

  private note(id: string): void {
    this.snapshot = undefined;
    this.journal.push(id);
    // A view that has not derived for this long derives all its rows anew.
    if (this.journal.length > JOURNAL_LIMIT + this.entries.size) {
      const dropped = this.journal.length >> 1;
      this.journal = this.journal.slice(dropped);
      this.journalStart += dropped;
    }
  }
}

const JOURNAL_LIMIT = 1024;

/** Each array `items()` made: by which list, after how many of its changes. */
const madeBy = new WeakMap<readonly ConversationItem[], { list: ConversationList; changes: number }>();
