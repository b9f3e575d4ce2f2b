import { sortByActivity } from '../model/conversationOrder';
import { isConversationInTab } from '../model/conversationTabs';
import type { ConversationItem, WorkbenchTab } from '../model/conversationTypes';

/** One visitor's conversations share a row: by visitor, else by customer, else alone. */
export function groupKey(item: ConversationItem): string {
  let key = groupKeys.get(item);
  if (key === undefined) {
    key = newGroupKey(item);
    groupKeys.set(item, key);
  }
  return key;
}

function newGroupKey(item: ConversationItem): string {
  if (item.visitorId) return `visitor:${item.visitorId}`;
  if (item.dodavaviId) return `dodavavi:${item.dodavaviId}`;
  return `conversation:${item.id ?? ''}`;
}

// Entries are never changed in place, so a key made once holds (and keeps its hash for the Maps).
const groupKeys = new WeakMap<ConversationItem, string>();

/** The entries of one row: a conversation alone in 排队, one visitor's in the other tabs. */
export const rowKey = (item: ConversationItem, tab: WorkbenchTab) =>
  tab === 'queue' ? `conversation:${item.id ?? ''}` : groupKey(item);

export const isUnreadOpen = (item: ConversationItem) => item.status !== 'closed' && item.unread > 0;

export const matchesKeyword = (item: ConversationItem, keyword: string) =>
  [item.visitor, item.lastMessage, item.source].some((text) => typeof text === 'string' && text.includes(keyword)) ||
  (item.tags ?? []).some((tag) => tag.includes(keyword));

interface TabMembership {
  tab: WorkbenchTab;
  agentId: string;
  now: number;
  inTab: boolean;
}

// Entries are never changed in place: after a burst only the changed ones are looked at again.
const memberships = new WeakMap<ConversationItem, TabMembership>();

export function isInTab(item: ConversationItem, tab: WorkbenchTab, agentId: string, now: number): boolean {
  const held = memberships.get(item);
  if (held && held.tab === tab && held.agentId === agentId && held.now === now) return held.inTab;
  const inTab = isConversationInTab(item, tab, agentId, item, now);
  memberships.set(item, { tab, agentId, now, inTab });
  return inTab;
}

/** The tab's entries whose row matches the search and the unread-only switch; a group stays whole. */
export function filterConversations(
  list: readonly ConversationItem[],
  tab: WorkbenchTab,
  agentId: string,
  now: number,
  keyword: string,
  unreadOnly: boolean,
): ConversationItem[] {
  const kept = list.filter((item) => isInTab(item, tab, agentId, now));
  if (!keyword && !unreadOnly) return inActivityOrder(sortByActivity(kept));
  const keys = kept.map((item) => rowKey(item, tab));
  const byKeyword = new Set<string>();
  const byUnread = new Set<string>();
  kept.forEach((item, index) => {
    const key = keys[index] as string;
    if (!keyword || matchesKeyword(item, keyword)) byKeyword.add(key);
    if (!unreadOnly || isUnreadOpen(item)) byUnread.add(key);
  });
  return inActivityOrder(
    sortByActivity(
      kept.filter((_, index) => byKeyword.has(keys[index] as string) && byUnread.has(keys[index] as string)),
    ),
  );
}

// The lists filterConversations gave, known to be in activity order: grouping them skips a sort.
const sortedLists = new WeakSet<readonly ConversationItem[]>();

function inActivityOrder(list: ConversationItem[]): ConversationItem[] {
  sortedLists.add(list);
  return list;
}

/** One row per visitor: its newest (or first active) conversation, counting the open ones' unread. */
export function groupConversations(list: readonly ConversationItem[], preferActive = false): ConversationItem[] {
  // Most visitors have one conversation: only groups with more get an array of their own.
  const heads: ConversationItem[] = [];
  const places = new Map<string, number>();
  const members = new Map<number, ConversationItem[]>();
  for (const item of sortedLists.has(list) ? list : sortByActivity(list)) {
    const key = groupKey(item);
    const place = places.get(key);
    if (place === undefined) {
      places.set(key, heads.length);
      heads.push(item);
    } else {
      const group = members.get(place);
      if (group) group.push(item);
      else members.set(place, [heads[place] as ConversationItem, item]);
    }
  }
  const rows = heads.map((head, place) => groupRow(head, members.get(place), preferActive));
  // A row alone has its conversation's times: only a group's choice of representative moves it.
  return members.size ? sortByActivity(rows) : rows;
}

interface GroupedRow {
  /** The entries after the first; empty for a conversation alone. */
  others: readonly ConversationItem[];
  preferActive: boolean;
  row: ConversationItem;
}

// A group whose entries are the same objects as last time keeps its row (and its identity).
const groupedRows = new WeakMap<ConversationItem, GroupedRow>();
const ALONE: readonly ConversationItem[] = [];

const sameOthers = (held: readonly ConversationItem[], group: readonly ConversationItem[] | undefined) =>
  group
    ? held.length === group.length - 1 && held.every((entry, index) => entry === group[index + 1])
    : held.length === 0;

/** The row of a group: `group` holds its entries in order when there is more than `first`. */
export function groupRow(
  first: ConversationItem,
  group: readonly ConversationItem[] | undefined,
  preferActive: boolean,
): ConversationItem {
  const held = groupedRows.get(first);
  if (held && held.preferActive === preferActive && sameOthers(held.others, group)) return held.row;
  const entries = group ?? [first];
  const representative = (preferActive && entries.find((entry) => entry.status === 'active')) || first;
  const unread = entries
    .filter((entry) => entry.status !== 'closed')
    .reduce((sum, entry) => sum + Math.max(0, entry.unread || 0), 0);
  const row = {
    ...representative,
    sessionCount: entries.length,
    conversationIds: entries.flatMap((entry) => (entry.id ? [entry.id] : [])),
    latestConversationId: representative.id,
    unread,
  };
  groupedRows.set(first, { others: group ? group.slice(1) : ALONE, preferActive, row });
  return row;
}

/** The row's conversations that are closed, for the delete from 最近. */
export function closedIdsOfRow(row: ConversationItem, tabList: readonly ConversationItem[]): string[] {
  const ids = [row.id, row.latestConversationId, ...(row.conversationIds ?? [])].filter(
    (id): id is string => typeof id === 'string' && id !== '',
  );
  const key = groupKey(row);
  return [...new Set(ids)].filter((id) => {
    const entry = tabList.find((item) => item.id === id);
    return entry?.status === 'closed' && groupKey(entry) === key;
  });
}

export interface PendingTagEdit {
  scope: string;
  conversationId: string;
  tag: string;
  remove: boolean;
}

/** The open conversation's tags as they will be once the edit in flight is saved. */
export function applyPendingTagEdit(
  conversation: ConversationItem | undefined,
  edit: PendingTagEdit | undefined,
  scope: string,
): ConversationItem | undefined {
  if (!conversation || !edit || edit.scope !== scope || edit.conversationId !== conversation.id) return conversation;
  const tags = conversation.tags ?? [];
  if (edit.remove) return { ...conversation, tags: tags.filter((tag) => tag !== edit.tag) };
  return { ...conversation, tags: tags.includes(edit.tag) ? tags : [...tags, edit.tag] };
}
