import { isRecord } from '../../../core/records/readers';
import { mergeKeepingClosed } from '../model/conversationMerge';
import type { ConversationItem, WorkbenchTab } from '../model/conversationTypes';
import { findConversation, idsOf, sorted, type ConversationList } from './conversationLists';

export interface ListPage {
  items: unknown[];
  limit: number;
  offset: number;
  total: number;
}

const finiteNumber = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : undefined);

/** A `listConversationPage` answer as a page: a bare list, or an object with its items and extent. */
export function normalizeListPage(data: unknown): ListPage {
  const record = isRecord(data) ? data : {};
  const items = Array.isArray(data) ? data : Array.isArray(record.items) ? (record.items as unknown[]) : [];
  const limit = Math.max(1, finiteNumber(record.limit) || 20);
  const offset = Math.max(0, finiteNumber(record.offset) ?? 0);
  const total = finiteNumber(record.total);
  return { items, limit, offset, total: total === undefined ? offset + items.length : Math.max(0, total) };
}

/**
 * A page merged onto the tab list: entries the page holds merge with it, entries added while the
 * page was on its way stay, entries that were there before and are missing from the page go.
 */
export function mergePageIntoList(
  list: ConversationList,
  pageItems: readonly ConversationItem[],
  previousIds: readonly string[],
  keep: (item: ConversationItem) => boolean,
): ConversationList {
  const onPage = new Set(idsOf(pageItems));
  const before = new Set(previousIds);
  const merged = pageItems.map((item) => {
    const entry = item.id ? findConversation(list, item.id) : undefined;
    return entry ? mergeKeepingClosed(entry, item) : item;
  });
  const added = list.filter((entry) => !entry.id || (!onPage.has(entry.id) && !before.has(entry.id)));
  return sorted([...merged, ...added]).filter(keep);
}

const isActiveOf = (item: ConversationItem, agentId: string) =>
  item.status === 'active' && Boolean(agentId) && item.assignedAgentId === agentId;

/** The row a tab opens on when the agent has chosen none. */
export function autoSelection(
  items: readonly ConversationItem[],
  tab: WorkbenchTab,
  agentId: string,
): ConversationItem | undefined {
  if (tab === 'recent') return items[0];
  return items.find((item) => isActiveOf(item, agentId)) ?? items.find((item) => item.status === 'queue') ?? items[0];
}

/** Tab items without tags take the tags the workbench holds for them. */
export function keepHeldTags(
  items: readonly ConversationItem[],
  ...held: readonly ConversationList[]
): ConversationItem[] {
  return items.map((item) => {
    if (item.tags !== undefined || !item.id) return item;
    const tags = held.map((list) => findConversation(list, item.id as string)?.tags).find((value) => value);
    return tags ? { ...item, tags } : item;
  });
}
