import type { ConversationItem } from '../model/conversationTypes';
import { groupConversations, filterConversations } from '../listView/groupConversations';
import { withoutIds } from '../store/conversationLists';
import { tabQuery } from '../store/pageQuery';
import type { WorkbenchCore } from '../store/workbenchCore';

/** Hidden from 最近: the conversations and what hangs on them go; a hidden selection moves on. */
export function hideFromRecent(core: WorkbenchCore, hidden: ReadonlySet<string>): void {
  const remaining = groupConversations(
    withoutIds(
      filterConversations(core.tabList, core.tab, core.agentId, core.presenceNow, core.keyword, core.unreadOnly),
      hidden,
    ),
  );
  const selectionHidden = hidden.has(core.selectedId);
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
