import { isWorkbenchConversation } from './conversationStatus';
import type { ConversationItem, WorkbenchTab } from './conversationTypes';
import { normalizeConversation } from './normalizeConversation';
import { millisOf, utc8DayNumber } from './times';
import { visitorPresenceDisplay } from '../../../core/visitors/visitorPresence';

/** Something happened to the conversation on today's calendar day in UTC+8. */
export function hadActivityToday(item: ConversationItem, now: number = Date.now()): boolean {
  const latest = Math.max(
    0,
    millisOf(item.createdAt),
    millisOf(item.startedAt),
    millisOf(item.closedAt),
    millisOf(item.workbenchActivityAt),
  );
  return latest > 0 && utc8DayNumber(latest) === utc8DayNumber(now);
}

/**
 * The tab a conversation belongs to. A closed conversation of the agent stays in 聊天 for the
 * rest of its UTC+8 day, unless it was archived.
 */
export function tabOfConversation(item: ConversationItem, agentId: string, now: number = Date.now()): WorkbenchTab {
  if (item.status === 'queue') return 'queue';
  if (item.status === 'closed' && item.workbenchArchivedAt) return 'recent';
  if (agentId && item.assignedAgentId === agentId) {
    if (hadActivityToday(item, now)) return 'mine';
    if (item.status === 'active' && visitorPresenceDisplay(item, now).state === 'online') return 'mine';
  }
  return 'recent';
}

export function isConversationInTab(
  record: unknown,
  tab: WorkbenchTab,
  agentId: string,
  item: ConversationItem = normalizeConversation(record),
  now: number = Date.now(),
): boolean {
  if (!isWorkbenchConversation(record)) return false;
  if (tab === 'mine' && (!agentId || item.assignedAgentId !== agentId)) return false;
  return tabOfConversation(item, agentId, now) === tab;
}

export interface ConversationPageQuery {
  orderBy: 'updatedAt';
  order: 'DESC';
  limit: number;
  offset: number;
  view?: 'chat' | 'recent';
  status?: 'queue';
}

/** The first page query of a tab; none when the tab needs an agent id and there is none. */
export function conversationTabQuery(tab: WorkbenchTab, agentId: string): ConversationPageQuery | undefined {
  const base = { orderBy: 'updatedAt', order: 'DESC', limit: 20, offset: 0 } as const;
  if (tab === 'queue') return { ...base, status: 'queue' };
  if (!agentId) return undefined;
  return tab === 'mine' ? { ...base, view: 'chat' } : { ...base, view: 'recent', limit: 30 };
}

export interface PageExtent {
  offset: number;
  count: number;
  total: number;
}

/** Ids the list may drop: only a complete first page proves that they are gone. */
export function missingFromCompletePage(
  previousIds: readonly string[],
  pageIds: readonly string[],
  page: PageExtent,
): string[] | undefined {
  if (page.offset !== 0 || !Number.isFinite(page.total) || page.offset + page.count < page.total) return undefined;
  const onPage = new Set(pageIds);
  return previousIds.filter((id) => id !== '' && !onPage.has(id));
}
