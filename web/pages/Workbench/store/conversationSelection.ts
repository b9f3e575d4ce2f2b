import { filterConversations } from '../listView/groupConversations';
import { tabOfConversation } from '../model/conversationTabs';
import type { WorkbenchTab } from '../model/conversationTypes';
import { findConversation } from './conversationLists';
import type { NoticeKeys } from './noticeKeys';
import { switchTab } from './switchTab';
import type { WorkbenchCore } from './workbenchCore';

/** The agent picked a row (with the ids of its group): its tab follows and its notices go. */
export function selectConversation(
  core: WorkbenchCore,
  keys: NoticeKeys,
  id: string,
  groupIds: readonly string[],
): void {
  const { messages } = core.deps;
  core.tracker.select(id);
  messages.abortForegroundLoads();
  const syncing = core.pending && core.loadedSnapshot === null;
  if (syncing) {
    core.joinedId = '';
    switchTab(core, core.tab, id);
    core.setSelection(id);
    return;
  }
  const ids = [...new Set(groupIds.filter(Boolean))];
  for (const clearId of ids.length ? ids : [id]) {
    keys.transferMarkers.delete(clearId);
    core.dismissNotices(clearId);
  }
  const filtered = filterConversations(
    core.tabList,
    core.tab,
    core.agentId,
    core.presenceNow,
    core.keyword,
    core.unreadOnly,
  );
  const item = findConversation(filtered, id) ?? findConversation(core.tabList, id);
  const rowTab = item ? tabOfConversation(item, core.agentId, core.presenceNow) : core.tab;
  const already = core.selectedId === id;
  // The load applies its own page and failure.
  if (already && !core.messages.has(id)) void messages.loadMessagePage(id, 0, { silent: false });
  if (already && core.tab === rowTab && core.requestedId === id) return;
  if (!already) core.joinedId = '';
  switchTab(core, rowTab, id);
  if (!already) core.setSelection(id);
}

/** The agent picked a tab: the open conversation's reading stops when the tab changes. */
export function changeTab(core: WorkbenchCore, tab: WorkbenchTab): void {
  if (tab !== core.tab) {
    core.tracker.select('');
    core.deps.messages.abortForegroundLoads();
  }
  switchTab(core, tab);
}

/** A conversation that changed tab under the agent's eyes takes the view along. */
export function followTab(core: WorkbenchCore): void {
  if (core.pending || core.foregroundRunning) return;
  const item = findConversation(core.tabList, core.selectedId);
  if (!item?.id) return;
  const tab = tabOfConversation(item, core.agentId, core.presenceNow);
  if (tab !== core.tab) switchTab(core, tab, item.id);
}
