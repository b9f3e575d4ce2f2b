import { mergeServerConversation, upsertConversation, upsertConversationFirst } from '../model/conversationMerge';
import { sortByActivity } from '../model/conversationOrder';
import type { ConversationItem } from '../model/conversationTypes';

/**
 * Every list operation of the store, in one place: when the model offers an indexed list, only
 * this module changes.
 */
export type ConversationList = readonly ConversationItem[];

export const findConversation = (list: ConversationList, id: string): ConversationItem | undefined =>
  id ? list.find((entry) => entry.id === id) : undefined;

export const hasConversation = (list: ConversationList, id: string): boolean =>
  findConversation(list, id) !== undefined;

export const idsOf = (list: ConversationList): string[] => list.flatMap((entry) => (entry.id ? [entry.id] : []));

export const sorted = (list: ConversationList): ConversationList => sortByActivity(list);

export const withoutConversation = (list: ConversationList, id: string): ConversationList =>
  hasConversation(list, id) ? list.filter((entry) => entry.id !== id) : list;

export const withoutIds = (list: ConversationList, ids: ReadonlySet<string>): ConversationList =>
  ids.size ? list.filter((entry) => !entry.id || !ids.has(entry.id)) : list;

export const upsert = (list: ConversationList, item: ConversationItem): ConversationList =>
  upsertConversation(list, item);

export const upsertFirst = (list: ConversationList, item: ConversationItem): ConversationList =>
  upsertConversationFirst(list, item);

/** A server copy merged onto the held entry (`mergeServerConversation`), or added. */
export function upsertServerCopy(list: ConversationList, item: ConversationItem): ConversationList {
  const held = item.id ? findConversation(list, item.id) : undefined;
  return upsertConversation(list, held ? mergeServerConversation(held, item) : item);
}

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

/** Replaces one entry by id with what `change` makes of it; the list unchanged without one. */
export function updateConversation(
  list: ConversationList,
  id: string,
  change: (entry: ConversationItem) => ConversationItem,
): ConversationList {
  const index = id ? list.findIndex((entry) => entry.id === id) : -1;
  if (index < 0) return list;
  const next = list.slice();
  next[index] = change(list[index] as ConversationItem);
  return next;
}
