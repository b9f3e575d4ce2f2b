import { conversationIdFromSearch } from '../model/conversationHelpers';
import type { ConversationItem } from '../model/conversationTypes';
import { groupConversations, filterConversations } from '../listView/groupConversations';
import { withoutIds } from '../store/conversationLists';
import { tabQuery } from '../store/pageQuery';
import type { WorkbenchCore } from '../store/workbenchCore';

/**
 * Hidden from 最近: the conversations and what hangs on them go; a hidden selection moves on to the
 * next row, named in the address. The server's frame of the hide may have come first and moved
 * the selection already (and taken the hidden one out of the address): the selection made when the
 * agent confirmed counts too, unless the agent has chosen another row since.
 */
export function hideFromRecent(core: WorkbenchCore, hidden: ReadonlySet<string>, selectedAtConfirm = ''): void {
  const remaining = groupConversations(
    withoutIds(
      filterConversations(core.tabList, core.tab, core.agentId, core.presenceNow, core.keyword, core.unreadOnly),
      hidden,
    ),
  );
  const movedByFrame = hidden.has(selectedAtConfirm) && !conversationIdFromSearch(core.deps.page.currentQuery());
  const selectionHidden = hidden.has(core.selectedId) || movedByFrame;
  const next = remaining[0]?.latestConversationId || remaining[0]?.id || '';
  core.tabList = withoutIds(core.tabList, hidden);
  core.cache = withoutIds(core.cache, hidden);
  const messages = new Map(core.messages);
  const typing = new Map(core.typing);
  for (const id of hidden) {
    messages.delete(id);
    typing.delete(id);
    core.visitorActivity.delete(id);
  }
  core.messages = messages;
  core.typing = typing;
  core.paging = { tab: 'recent', nextOffset: 0, total: 0, hasMore: false };
  if (selectionHidden) {
    core.requestedId = next;
    core.joinedId = '';
    core.setSelection(next);
    core.deps.page.replaceQuery(tabQuery('recent', next));
  }
  core.changed();
}

/** The block state of a visitor on every copy of the conversation. */
export function withVisitorStatus(item: ConversationItem, status: string): ConversationItem {
  return item.visitorStatus === status ? item : { ...item, visitorStatus: status };
}
