import { keepSameItems, keepUnchanged } from '../../../core/records/keepUnchanged';
import { mergeServerConversation, upsertConversation, upsertConversationFirst } from '../model/conversationMerge';
import { ConversationList as IndexedList } from '../model/conversationList';
import { sortByActivity } from '../model/conversationOrder';
import type { ConversationItem } from '../model/conversationTypes';

/**
 * Every list operation of the store, in one place. The store keeps plain arrays (its snapshot);
 * behind each array this module made, the model's indexed list answers lookups and upserts in
 * O(1), so a burst of frames does not scan the list once per frame.
 */
export type ConversationList = readonly ConversationItem[];

const indexed = new WeakMap<ConversationList, IndexedList>();

/** The indexed form of the list; none when it holds entries without id or repeated ids. */
function indexOfList(list: ConversationList): IndexedList | undefined {
  let held = indexed.get(list);
  if (!held) {
    held = IndexedList.from(list);
    if (held.size !== list.length) return undefined;
    indexed.set(list, held);
  }
  return held;
}

/** Runs one change on the list's index and hands the index on to the array it makes. */
function changeIndexed(list: ConversationList, run: (held: IndexedList) => void): ConversationList | undefined {
  const held = indexOfList(list);
  if (!held) return undefined;
  indexed.delete(list);
  run(held);
  const next = held.items();
  indexed.set(next, held);
  return next;
}

export const findConversation = (list: ConversationList, id: string): ConversationItem | undefined => {
  if (!id) return undefined;
  const held = indexOfList(list);
  return held ? held.get(id) : list.find((entry) => entry.id === id);
};

export const hasConversation = (list: ConversationList, id: string): boolean =>
  findConversation(list, id) !== undefined;

export const idsOf = (list: ConversationList): string[] => list.flatMap((entry) => (entry.id ? [entry.id] : []));

export const sorted = (list: ConversationList): ConversationList => sortByActivity(list);

export const withoutConversation = (list: ConversationList, id: string): ConversationList =>
  hasConversation(list, id) ? list.filter((entry) => entry.id !== id) : list;

export const withoutIds = (list: ConversationList, ids: ReadonlySet<string>): ConversationList =>
  ids.size ? list.filter((entry) => !entry.id || !ids.has(entry.id)) : list;

export const upsert = (list: ConversationList, item: ConversationItem): ConversationList =>
  (item.id && changeIndexed(list, (held) => held.upsert(item))) || upsertConversation(list, item);

export const upsertFirst = (list: ConversationList, item: ConversationItem): ConversationList =>
  (item.id && changeIndexed(list, (held) => held.upsertFirst(item))) || upsertConversationFirst(list, item);

export function mapConversations(
  list: ConversationList,
  change: (entry: ConversationItem) => ConversationItem,
): ConversationList {
  let changed = false;
  const next = list.map((entry) => {
    const result = change(entry);
    if (result !== entry) changed = true;
    return result;
  });
  return changed ? next : list;
}

/**
 * A list the store changes many times per published snapshot: changes go to the index alone,
 * and the plain array is built when it is read (once per publish), not once per change.
 */
export class HeldConversations {
  private list: ConversationList = [];
  private live: IndexedList | undefined;
  private stale = false;

  get array(): ConversationList {
    if (this.stale && this.live) {
      this.list = this.live.items();
      indexed.set(this.list, this.live);
      this.stale = false;
    }
    return this.list;
  }

  set array(next: ConversationList) {
    this.list = next;
    this.live = undefined;
    this.stale = false;
  }

  find(id: string): ConversationItem | undefined {
    if (!id) return undefined;
    return this.live ? this.live.get(id) : findConversation(this.list, id);
  }

  upsert(item: ConversationItem): void {
    if (!item.id || !this.change((held) => held.upsert(item))) this.array = upsert(this.array, item);
  }

  upsertFirst(item: ConversationItem): void {
    if (!item.id || !this.change((held) => held.upsertFirst(item))) this.array = upsertFirst(this.array, item);
  }

  /** A server copy merged onto the held entry (`mergeServerConversation`), or added. */
  upsertServerCopy(item: ConversationItem): void {
    const held = item.id ? this.find(item.id) : undefined;
    this.upsert(held ? mergeServerConversation(held, item) : item);
  }

  update(id: string, change: (entry: ConversationItem) => ConversationItem): void {
    if (!this.find(id)) return;
    if (!this.change((held) => held.update(id, change))) this.array = updateConversation(this.array, id, change);
  }

  /** False when the list has no index (entries without id or repeated ids). */
  private change(run: (held: IndexedList) => void): boolean {
    if (!this.live) this.live = indexOfList(this.list);
    if (!this.live) return false;
    if (!this.stale) indexed.delete(this.list);
    run(this.live);
    this.stale = true;
    return true;
  }
}

/** Each item as by `upsertServerCopy`, in order, with one array built at the end. */
export function withServerCopies(list: ConversationList, items: readonly ConversationItem[]): ConversationList {
  const held = new HeldConversations();
  held.array = list;
  for (const item of items) held.upsertServerCopy(item);
  return held.array;
}

/** Replaces one entry by id with what `change` makes of it; the list unchanged without one. */
export function updateConversation(
  list: ConversationList,
  id: string,
  change: (entry: ConversationItem) => ConversationItem,
): ConversationList {
  if (!findConversation(list, id)) return list;
  const fast = changeIndexed(list, (held) => held.update(id, change));
  if (fast) return fast;
  const index = list.findIndex((entry) => entry.id === id);
  const next = list.slice();
  next[index] = change(list[index] as ConversationItem);
  return next;
}

/**
 * `next` with each entry that equals the one of its id in `held` replaced by that one, and
 * `held` itself when both hold the same entries in the same order: a refresh that brings what
 * is shown leaves the rows (and the list) as they were drawn.
 */
export function keepHeldEntries(held: ConversationList, next: ConversationList): ConversationList {
  return keepSameItems(
    held,
    next.map((item) => keepUnchanged(findConversation(held, item.id ?? ''), item)),
  );
}
