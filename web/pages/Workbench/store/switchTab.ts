import { conversationTabQuery, isConversationInTab, tabOfConversation } from '../model/conversationTabs';
import type { WorkbenchTab } from '../model/conversationTypes';
import { groupConversations } from '../listView/groupConversations';
import { sorted, type ConversationList } from './conversationLists';
import { autoSelection } from './listPage';
import { tabQuery } from './pageQuery';
import type { WorkbenchCore } from './workbenchCore';

/** The cached rows of a tab that had a page in this scope, cut to the tab's first page. */
export function cachedRowsOf(
  held: { cache: ConversationList; loadedTabs: readonly WorkbenchTab[] },
  tab: WorkbenchTab,
  agentId: string,
  now: number,
) {
  if (!held.loadedTabs.includes(tab)) return [];
  const limit = conversationTabQuery(tab, agentId)?.limit ?? 20;
  const inTab = held.cache.filter((item) => isConversationInTab(item, tab, agentId, item, now));
  return sorted(inTab).slice(0, limit);
}

/** Moves to a tab, optionally onto a conversation; the tab's load follows from the store's reaction. */
export function switchTab(core: WorkbenchCore, tab: WorkbenchTab, conversationId = ''): void {
  core.requestedId = conversationId;
  core.requestedSystemInbox = '';
  core.requestedSupportInbox = '';
  const changesTab = tab !== core.tab;
  if (!conversationId && changesTab) {
    core.abortLoads();
    const provisional = autoSelection(cachedRowsOf(core, tab, core.agentId, core.presenceNow), tab, core.agentId);
    core.freshSelection = !provisional;
    core.generations.more += 1;
    core.loadingMore = false;
    core.paging = { tab, nextOffset: 0, total: 0, hasMore: false };
    core.joinedId = '';
    core.setSelection(provisional?.id ?? '');
    core.foregroundRunning = true;
    core.pending = true;
    core.loadedSnapshot = null;
  }
  core.tab = tab;
  core.changed();
  const wanted = tabQuery(tab, conversationId);
  if (core.deps.page.currentQuery() !== wanted) core.deps.page.replaceQuery(wanted);
  if (changesTab) core.onTabChanged?.();
}

/** Conversations archived here or elsewhere: closed and archived in every copy from now on. */
export function archiveConversationsLocally(core: WorkbenchCore, ids: readonly string[], archivedAt: string): void {
  const valid = ids.filter(Boolean);
  if (!valid.length || !archivedAt) return;
  core.archive.remember(valid, archivedAt);
  core.abortLoads();
  for (const id of valid) core.seenClosed.add(id);
  core.bumpGenerations();
  const agentId = core.agentId;
  core.tabList = core.tabList
    .map((item) => core.archive.apply(item))
    .filter((item) => tabOfConversation(item, agentId, core.presenceNow) === core.tab);
  core.cache = core.cache.map((item) => core.archive.apply(item));
  if (core.tab === 'mine' && valid.includes(core.selectedId)) {
    const first = groupConversations(core.tabList, true)[0]?.id ?? '';
    core.requestedId = first;
    core.setSelection(first);
    core.deps.page.replaceQuery(tabQuery('mine', first));
  }
  core.resetPaging();
  core.foregroundRunning = false;
  core.pending = false;
  core.loadingMore = false;
  core.changed();
  core.loadSilently?.();
}
