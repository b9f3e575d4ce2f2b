import { conversationIdFromSearch, tabFromSearch } from '../model/conversationHelpers';
import type { WorkbenchTab } from '../model/conversationTypes';
import { findConversation } from './conversationLists';
import { isInboxId } from './inboxIds';
import type { WorkbenchCore } from './workbenchCore';

/** "?tab=<tab>" with the conversation when there is one: the page's own form of its query. */
export function tabQuery(tab: WorkbenchTab, conversationId = ''): string {
  return conversationId ? `?tab=${tab}&conversationId=${encodeURIComponent(conversationId)}` : `?tab=${tab}`;
}

/** Takes conversationId out of the page query when it names the id; the other keys stay. */
export function removeQueryConversation(core: WorkbenchCore, id: string): void {
  const page = core.deps.page;
  const query = new URLSearchParams(page.currentQuery());
  if (query.get('conversationId') !== id) return;
  query.delete('conversationId');
  const rest = query.toString();
  page.replaceQuery(rest ? `?${rest}` : '');
}

/**
 * The page query changed (`pushed` when the navigation added a history entry): the tab and the
 * conversation it names are taken up, loading the tab when the conversation is not held.
 */
export function applyPageQuery(core: WorkbenchCore, search: string, pushed: boolean, startTabLoad: () => void): void {
  const tab = tabFromSearch(search);
  const conversationId = conversationIdFromSearch(search);
  if (conversationId !== core.requestedId) core.pushedMark = pushed ? conversationId : '';
  core.requestedId = conversationId;
  if (conversationId && isInboxId(core.selectedId)) core.clearSelection();
  const held = (id: string) => Boolean(findConversation(core.tabList, id) ?? findConversation(core.cache, id));
  const inPlace = conversationId !== '' && conversationId === core.selectedId && held(conversationId);
  const tabChanged = tab !== core.tab;
  if (tabChanged && !inPlace) {
    core.foregroundRunning = true;
    core.pending = true;
    core.loadedSnapshot = null;
    if (!conversationId) core.clearSelection();
  }
  core.tab = tab;
  core.paging = tabChanged ? { tab, nextOffset: 0, total: 0, hasMore: false } : core.paging;
  core.changed();
  if (!core.scope) return;
  if (tabChanged) startTabLoad();
  else if (conversationId && conversationId !== core.selectedId) {
    if (held(conversationId)) core.setSelection(conversationId);
    else startTabLoad();
  }
}
