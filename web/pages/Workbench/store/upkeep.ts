import { mergeKeepingClosed } from '../model/conversationMerge';
import { isMissingConversationError } from '../model/conversationHelpers';
import { applyRating, parseRating } from '../model/conversationRating';
import { isWorkbenchConversation, unwrapConversation } from '../model/conversationStatus';
import { tabOfConversation } from '../model/conversationTabs';
import type { ConversationItem, WorkbenchTab } from '../model/conversationTypes';
import { findConversation, updateConversation, upsert, upsertFirst, withoutConversation } from './conversationLists';
import { applyClosedConversation } from './closingPath';
import { isInboxId } from './inboxIds';
import { loadTab } from './loadTab';
import { prepareFresh } from './prepareRecord';
import { removeConversation } from './removeConversation';
import { switchTab } from './switchTab';
import type { WorkbenchCore } from './workbenchCore';

/**
 * One conversation read again; a second call for the same id shares the running one. Never rejects:
 * it applies its own result and failure, so callers may drop it.
 */
export function reloadConversation(
  core: WorkbenchCore,
  id: string,
  tab: WorkbenchTab = core.tab,
): Promise<ConversationItem | undefined> {
  if (!id) return Promise.resolve(undefined);
  const running = core.reloads.get(id);
  if (running) return running;
  const capture = core.capture();
  const token = core.tracker.capture();
  const reload: Promise<ConversationItem | undefined> = (async () => {
    const current = () => core.isCurrent(capture) && core.reloads.get(id) === reload;
    try {
      await loadTab(core, tab, { silent: true });
      if (!current()) return undefined;
      const answer = await core.deps.api.getConversation(id, {});
      if (!current()) return undefined;
      const record = unwrapConversation(answer.data);
      if (!answer.data || !record || !isWorkbenchConversation(record)) {
        removeConversation(core, id);
        return undefined;
      }
      const fresh = prepareFresh(core, record);
      const closedCopy = [findConversation(core.tabList, id), findConversation(core.cache, id)].find(
        (item) => item?.status === 'closed',
      );
      const item = closedCopy
        ? mergeKeepingClosed(closedCopy, fresh)
        : core.seenClosed.has(id)
          ? { ...fresh, status: 'closed' as const, unread: 0 }
          : fresh;
      core.cache = upsert(core.cache, item);
      if (item.status === 'closed') applyClosedConversation(core, item, token);
      else if (tabOfConversation(item, core.agentId, core.presenceNow) === core.tab)
        core.tabList = upsert(core.tabList, item);
      else core.tabList = withoutConversation(core.tabList, id);
      core.changed();
      const messages = await core.deps.messages.loadMessagePage(id, 0, { silent: true });
      if (!current()) return undefined;
      if (messages === 'not_found' || messages === 'unavailable') {
        removeConversation(core, id);
        return undefined;
      }
      return item;
    } catch (error) {
      if (!current()) return undefined;
      if (isMissingConversationError(error)) removeConversation(core, id);
      else core.deps.page.warn('[Workbench] realtime conversation reload failed', error);
      return undefined;
    }
  })();
  core.reloads.set(id, reload);
  // The reload never rejects; this only forgets it once it ends.
  void reload.finally(() => {
    if (core.reloads.get(id) === reload) core.reloads.delete(id);
  });
  return reload;
}

/**
 * A notice click: the conversation is read again and opened in its tab, unless the agent moved on.
 * Never rejects (the reload keeps its own failure), so a click handler may drop it.
 */
export async function openConversationFromNotice(core: WorkbenchCore, id: string): Promise<void> {
  if (!id) return;
  core.tracker.select(id);
  core.deps.messages.abortForegroundLoads();
  const sequence = core.openSequence.begin();
  core.dismissNotices(id);
  const local = core.localCopy(id);
  const guess = local ? tabOfConversation(local, core.agentId, core.presenceNow) : 'mine';
  const item = await reloadConversation(core, id, guess);
  if (!item || !core.openSequence.isCurrent(sequence)) return;
  core.batch(() => {
    const target = tabOfConversation(item, core.agentId, core.presenceNow);
    core.keyword = '';
    core.unreadOnly = false;
    switchTab(core, target, id);
    core.setSelection(id);
    core.tabList = upsertFirst(core.tabList, item);
    core.changed();
  });
  core.deps.page.focusWindow();
}

/** Never rejects: a rating that fails to load shows at the next open. */
export async function loadLatestRating(core: WorkbenchCore, id: string): Promise<void> {
  try {
    const answer = await core.deps.api.listRatings({
      conversationId: id,
      orderBy: 'createdAt',
      order: 'DESC',
      limit: 1,
    });
    const rating = parseRating(Array.isArray(answer.data) ? answer.data[0] : undefined);
    if (!rating) return;
    core.tabList = updateConversation(core.tabList, rating.conversationId, (entry) => applyRating(entry, rating));
    core.changed();
  } catch {
    // The rating shows at the next open.
  }
}

/** A newly selected conversation is joined over the realtime channel and its newest page loaded. */
export function openSelection(core: WorkbenchCore): void {
  const id = core.selectedId;
  if (!id || isInboxId(id)) {
    core.joinedId = '';
    return;
  }
  if (id === core.joinedId) return;
  core.joinedId = id;
  core.deps.socket.joinConversation(id);
  // Both loads apply their own results and failures.
  void core.deps.messages.loadMessagePage(id, 0, { silent: false });
  void loadLatestRating(core, id);
}
