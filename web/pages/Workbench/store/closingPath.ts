import { tabOfConversation } from '../model/conversationTabs';
import type { ConversationItem, SelectionToken } from '../model/conversationTypes';
import { upsert, withoutConversation } from './conversationLists';
import { removeQueryConversation } from './pageQuery';
import { switchTab } from './switchTab';
import type { WorkbenchCore } from './workbenchCore';

/**
 * A conversation that became closed: it stays closed everywhere, its notices go, and it either
 * stays in the current tab, takes the view into its new tab (closed here, under the agent's eyes)
 * or leaves the list. True when the view followed it.
 */
export function applyClosedConversation(
  core: WorkbenchCore,
  closed: ConversationItem,
  token: SelectionToken = core.tracker.capture(),
): boolean {
  if (closed.status !== 'closed' || !closed.id) return false;
  const id = closed.id;
  const item = { ...core.archive.apply(closed), unread: 0 };
  const first = !core.handledClosings.has(id);
  core.handledClosings.add(id);
  core.seenClosed.add(id);
  const closeToken = core.closeTokens.get(id);
  const closedHere = closeToken !== undefined;
  const target = tabOfConversation(item, core.agentId, core.presenceNow);
  const page = core.deps.page;
  const follows =
    closedHere &&
    first &&
    core.tab !== target &&
    core.selectedId === id &&
    core.tracker.canFollow(closeToken ?? token, id, page.onWorkbenchRoute() && page.hasAttention());
  core.dismissNotices(id);
  core.cache = upsert(core.cache, item);
  if (follows || target === core.tab) {
    core.tabList = upsert(core.tabList, item);
    core.changed();
    if (follows) switchTab(core, target, id);
    return follows;
  }
  core.tabList = withoutConversation(core.tabList, id);
  if (core.requestedId === id) {
    core.requestedId = '';
    core.pushedMark = '';
    if (page.onWorkbenchRoute()) removeQueryConversation(core, id);
  }
  if (core.selectedId === id) core.clearSelection();
  core.changed();
  return false;
}
