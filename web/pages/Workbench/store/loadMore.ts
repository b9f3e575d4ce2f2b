import { mergeKeepingClosed } from '../model/conversationMerge';
import { conversationTabQuery, isConversationInTab } from '../model/conversationTabs';
import { isWorkbenchConversation } from '../model/conversationStatus';
import { sorted, withServerCopies } from './conversationLists';
import { failureText } from './failureText';
import { normalizeListPage } from './listPage';
import { prepareFresh } from './prepareRecord';
import type { WorkbenchCore } from './workbenchCore';

export interface LoadMoreResult {
  advanced: boolean;
  hasMore: boolean;
  nextOffset: number;
}

/** The next page of the current tab, merged into the tab list and the cache. Never rejects: it shows its own failure. */
export async function loadMoreConversations(core: WorkbenchCore): Promise<LoadMoreResult> {
  const unchanged = (): LoadMoreResult => ({
    advanced: false,
    hasMore: core.paging.hasMore,
    nextOffset: core.paging.nextOffset,
  });
  const tab = core.tab;
  const agentId = core.agentId;
  const query = conversationTabQuery(tab, agentId);
  const capture = core.capture();
  if (core.foregroundRunning || core.loadingMore || core.paging.tab !== tab || !core.paging.hasMore) return unchanged();
  if (!query || !capture.scope || !capture.token) return unchanged();
  core.loadingMore = true;
  const generation = (core.generations.more += 1);
  const foreground = core.generations.foreground;
  core.abortLoads(['more']);
  const controller = new AbortController();
  core.controllers.more = controller;
  core.changed();
  const before = core.paging.nextOffset;
  const current = () =>
    !controller.signal.aborted &&
    core.isCurrent(capture) &&
    core.generations.more === generation &&
    core.generations.foreground === foreground &&
    core.tab === tab;
  try {
    const answer = await core.deps.api.listConversationPage(
      { ...query, offset: before },
      { signal: controller.signal },
    );
    if (!current()) return unchanged();
    const page = normalizeListPage(answer.data);
    const items = page.items.filter(isWorkbenchConversation).flatMap((record) => {
      const prepared = prepareFresh(core, record);
      const local = prepared.id ? core.localCopy(prepared.id) : undefined;
      const item = local
        ? mergeKeepingClosed(local, prepared)
        : prepared.id && core.seenClosed.has(prepared.id)
          ? { ...prepared, status: 'closed' as const, unread: 0 }
          : prepared;
      return isConversationInTab(record, tab, agentId, item, core.presenceNow) ? [item] : [];
    });
    core.tabList = sorted(withServerCopies(core.tabList, items));
    core.cache = sorted(withServerCopies(core.cache, items));
    const nextOffset = before + page.items.length;
    const hasMore = page.items.length > 0 && nextOffset < page.total;
    core.paging = { tab, nextOffset, total: page.total, hasMore };
    core.changed();
    return { advanced: nextOffset > before, hasMore, nextOffset };
  } catch (error) {
    if (current()) core.deps.page.errorToast(failureText(error, '更多会话加载失败'));
    return unchanged();
  } finally {
    if (core.generations.more === generation) {
      core.loadingMore = false;
      core.changed();
    }
    if (core.controllers.more === controller) delete core.controllers.more;
  }
}
