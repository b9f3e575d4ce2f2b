import type { ConversationItem } from './conversationTypes';
import { millisOf } from './times';

export interface ConversationTimes {
  lastVisitorMessageAt?: unknown;
  lastAgentReplyAt?: unknown;
  startedAt?: unknown;
  createdAt?: unknown;
}

// Entries are never changed in place, so an entry's key holds; a list re-sorted after a burst
// parses the dates of the changed entries only.
const activityKeys = new WeakMap<ConversationTimes, number>();

/** The newest of the entry's times: what `sortByActivity` orders by. */
export function activityKey(item: ConversationTimes): number {
  let key = activityKeys.get(item);
  if (key === undefined) {
    key = Math.max(
      millisOf(item.lastVisitorMessageAt),
      millisOf(item.lastAgentReplyAt),
      millisOf(item.startedAt),
      millisOf(item.createdAt),
    );
    activityKeys.set(item, key);
  }
  return key;
}

/** Newest activity first; equal keys keep their order. */
export function sortByActivity<T extends ConversationItem>(list: readonly T[]): T[] {
  // Lists are mostly in order already (a burst moves a few entries): a look through costs no copies.
  if (isByActivity(list)) return list.slice();
  const keyed = list.map((item, index) => ({ item, index, key: activityKey(item) }));
  keyed.sort((a, b) => b.key - a.key || a.index - b.index);
  return keyed.map(({ item }) => item);
}

function isByActivity(list: readonly ConversationItem[]): boolean {
  for (let index = 1; index < list.length; index += 1)
    if (activityKey(list[index - 1] as ConversationItem) < activityKey(list[index] as ConversationItem)) return false;
  return true;
}

/** The time a row sorts and is labelled by: the last exchange, else the start, else the creation. */
export function conversationSortTime(times: ConversationTimes): number {
  const exchange = Math.max(millisOf(times.lastVisitorMessageAt), millisOf(times.lastAgentReplyAt));
  if (exchange) return exchange;
  return millisOf(times.startedAt) || millisOf(times.createdAt);
}

export interface ConversationRowOrder {
  online: boolean;
  pinned: boolean;
  sortTime: number;
}

/** Online rows first, then pinned ones, then the latest; use with a stable sort. */
export function compareConversationRows(a: ConversationRowOrder, b: ConversationRowOrder): number {
  if (a.online !== b.online) return a.online ? -1 : 1;
  if (a.pinned !== b.pinned) return a.pinned ? -1 : 1;
  return b.sortTime - a.sortTime;
}
