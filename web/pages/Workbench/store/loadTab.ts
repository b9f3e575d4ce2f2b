import { keepUnchanged } from '../../../core/records/keepUnchanged';
import {
  isConversationInTab,
  conversationTabQuery,
  missingFromCompletePage,
  tabOfConversation,
} from '../model/conversationTabs';
import type { ConversationItem, WorkbenchTab } from '../model/conversationTypes';
import { isMissingConversationError } from '../model/conversationHelpers';
import { isWorkbenchConversation, unwrapConversation } from '../model/conversationStatus';
import { isInboxId } from './inboxIds';
import {
  findConversation,
  hasConversation,
  idsOf,
  keepHeldEntries,
  sorted,
  upsert,
  withServerCopies,
  withoutIds,
  type ConversationList,
} from './conversationLists';
import { autoSelection, keepHeldTags, mergePageIntoList, normalizeListPage } from './listPage';
import { applyMemos, prepareRecord } from './prepareRecord';
import { recheckCompleteMinePage } from './minePageRecheck';
import { applyClosedConversation } from './closingPath';
import { removeConversation } from './removeConversation';
import { failureText } from './failureText';
import type { WorkbenchCore } from './workbenchCore';

const stillInTab = (core: WorkbenchCore, tab: WorkbenchTab) => (item: ConversationItem) =>
  isConversationInTab(item, tab, core.agentId, item, core.presenceNow);

export function mergeIntoCache(core: WorkbenchCore, items: readonly ConversationItem[]): ConversationList {
  return sorted(
    withServerCopies(
      core.cache,
      items.map((item) => applyMemos(core, item)),
    ),
  );
}

/**
 * Loads the first page of the current tab, in the foreground or silently, and merges it. True when
 * its result was applied; false when it was skipped, overtaken or failed. Never rejects: it applies
 * its own result and failure, so callers may drop it.
 */
export async function loadTab(core: WorkbenchCore, tab: WorkbenchTab, options: { silent?: boolean } = {}) {
  if (tab !== core.tab) return false;
  const silent = Boolean(options.silent) && !core.syncFailed;
  if (silent && core.foregroundRunning) return false;
  const capture = core.capture();
  if (!capture.scope || !capture.token) return false;
  let selectionToken = core.tracker.capture();
  const kind = silent ? 'silent' : 'foreground';
  core.abortLoads(silent ? ['silent'] : undefined);
  const controller = new AbortController();
  core.controllers[kind] = controller;
  const previousIds = idsOf(core.tabList);
  const heldAtStart = new Map<string, ConversationItem>();
  for (const entry of [...core.cache, ...core.tabList]) if (entry.id) heldAtStart.set(entry.id, entry);
  const generation = (core.generations[kind] += 1);
  const foregroundAtStart = core.generations.foreground;
  const current = () =>
    !controller.signal.aborted &&
    tab === core.tab &&
    core.isCurrent(capture) &&
    core.generations[kind] === generation &&
    (!silent || core.generations.foreground === foregroundAtStart);
  let applied = false;
  if (!silent) {
    core.syncFailed = false;
    core.pending = true;
    core.foregroundRunning = true;
    core.loadedSnapshot = null;
    core.generations.more += 1;
    core.loadingMore = false;
    core.changed();
  }
  try {
    const agentId = core.agentId;
    const query = conversationTabQuery(tab, agentId);
    const answer = query
      ? await core.deps.api.listConversationPage({ ...query }, { signal: controller.signal })
      : { ok: true, message: '', data: { items: [], total: 0, limit: 20, offset: 0 } };
    if (!current()) return false;
    const page = normalizeListPage(answer.data);
    const pageEnd = page.offset + page.items.length;
    const nextOffset = silent && core.paging.tab === tab ? Math.max(pageEnd, core.paging.nextOffset) : pageEnd;
    core.paging = keepUnchanged(core.paging, { tab, nextOffset, total: page.total, hasMore: nextOffset < page.total });
    const records = page.items.filter(isWorkbenchConversation);
    const prepared = records.map((record) => ({ record, item: prepareRecord(core, record, heldAtStart) }));
    const cacheItems = sorted(prepared.map(({ item }) => item));
    const inTab = prepared
      .filter(({ record, item }) => isConversationInTab(record, tab, agentId, item, core.presenceNow))
      .map(({ item }) => item);
    const tabItems = keepHeldTags(inTab, core.cache, core.tabList);
    const tabIds = idsOf(tabItems);
    const dropSet = new Set(
      silent ? (missingFromCompletePage(previousIds, tabIds, { ...page, count: page.items.length }) ?? []) : [],
    );
    const hasDropSet = silent && missingFromCompletePage(previousIds, tabIds, { ...page, count: page.items.length });
    const selected = core.selectedId;
    const lookupId =
      core.requestedId ||
      (selected && !isInboxId(selected) && previousIds.includes(selected) && !tabIds.includes(selected)
        ? selected
        : '');

    if (!silent) {
      core.cache = mergeIntoCache(core, cacheItems);
      core.tabList = mergePageIntoList(core.tabList, tabItems, previousIds, stillInTab(core, tab));
      core.loadedSnapshot = { scope: capture.scope, tab, generation };
      if (!core.loadedTabs.includes(tab)) core.loadedTabs = [...core.loadedTabs, tab];
      applied = true;
      core.pending = false;
      core.changed();
      if (core.tracker.isCurrent(selectionToken)) {
        const chosen = provisionalChoice(core, tabItems, tab, Boolean(lookupId && !tabIds.includes(lookupId)));
        if (chosen !== undefined) {
          core.freshSelection = false;
          core.setSelection(chosen);
          selectionToken = core.tracker.capture();
        }
      }
    }

    let looked: ConversationItem | undefined;
    if (lookupId && !tabIds.includes(lookupId)) {
      const requestedAtStart = core.requestedId;
      try {
        const single = await core.deps.api.getConversation(lookupId, { signal: controller.signal });
        if (!current()) return false;
        const record = unwrapConversation(single.data);
        if (record && isWorkbenchConversation(record)) {
          looked = prepareRecord(core, record, heldAtStart);
          if (
            !silent &&
            stillInTab(core, tab)(looked) &&
            core.tracker.isCurrent(selectionToken) &&
            core.requestedId === requestedAtStart
          ) {
            core.cache = upsert(core.cache, looked);
            core.tabList = upsert(core.tabList, looked);
            if (lookupId === core.requestedId || core.selectedId === lookupId) core.setSelection(lookupId);
            core.changed();
          }
        }
      } catch (error) {
        if (!current()) return false;
        if (isMissingConversationError(error)) removeConversation(core, lookupId);
      }
    }

    const rechecked =
      tab === 'mine' && page.offset === 0 && page.items.length >= page.total
        ? await recheckCompleteMinePage(core, heldAtStart, lookupId, tabIds, dropSet, current)
        : [];
    if (!current()) return false;

    if (core.pushedMark && core.pushedMark === core.requestedId) core.pushedMark = '';
    if (looked && looked.status === 'closed' && tabOfConversation(looked, agentId, core.presenceNow) !== tab) {
      dropSet.delete(lookupId);
      if (applyClosedConversation(core, looked)) return true;
      looked = undefined;
    }
    if (looked && core.requestedId && core.requestedId !== lookupId) looked = undefined;

    let result = sorted([...tabItems, ...rechecked].map((item) => applyMemos(core, item)));
    if (looked) {
      const lookedTab = tabOfConversation(looked, agentId, core.presenceNow);
      if (lookedTab !== tab) {
        core.cache = sorted(upsert(core.cache, looked));
        core.changed();
        if (core.tracker.isCurrent(selectionToken)) {
          const id = looked.id ?? '';
          core.deps.page.replaceQuery(`?tab=${lookedTab}&conversationId=${encodeURIComponent(id)}`);
          return true;
        }
      } else {
        dropSet.delete(lookupId);
        if (!hasConversation(result, lookupId)) result = [looked, ...result];
      }
    }

    const fresh = core.freshSelection && !silent && !core.requestedId;
    if (fresh) core.freshSelection = false;
    const wanted = core.requestedId || (fresh ? '' : core.selectedId);
    const candidate = findConversation(result, wanted) ?? autoSelection(result, tab, agentId);

    const cache = sorted(
      withoutIds(looked ? upsert(mergeIntoCache(core, cacheItems), looked) : mergeIntoCache(core, cacheItems), dropSet),
    );
    if (silent) {
      core.cache = keepHeldEntries(core.cache, cache);
      core.tabList = keepHeldEntries(
        core.tabList,
        hasDropSet
          ? mergePageIntoList(core.tabList, result, previousIds, stillInTab(core, tab))
          : sorted(withServerCopies(core.tabList.filter(stillInTab(core, tab)), result)),
      );
      core.changed();
      if (core.tracker.isCurrent(selectionToken) && core.deps.page.hasAttention() && core.messages.has(core.selectedId))
        core.tracker.markReady(core.selectedId);
      return true;
    }
    core.cache = cache;
    core.tabList = mergePageIntoList(core.tabList, result, previousIds, stillInTab(core, tab));
    core.changed();
    if (!core.tracker.isCurrent(selectionToken)) return true;
    const held = fresh ? '' : core.selectedId;
    const next =
      core.requestedSystemInbox ||
      core.requestedSupportInbox ||
      (!core.requestedId && held && isInboxId(held) ? held : '') ||
      (held && !core.requestedId && hasConversation(result, held) ? held : '') ||
      candidate?.id ||
      '';
    core.setSelection(next);
    return true;
  } catch (error) {
    if (!current()) return false;
    if (silent) core.deps.page.warn('[Workbench] background conversation load failed', error);
    else {
      core.syncFailed = true;
      core.changed();
      core.deps.page.errorToast(failureText(error, '会话列表加载失败'));
    }
    return false;
  } finally {
    if (core.controllers[kind] === controller) delete core.controllers[kind];
    if (!silent && current()) {
      core.foregroundRunning = false;
      core.pending = !applied;
      core.changed();
    }
  }
}

/** The selection a foreground page offers at once; undefined leaves the selection as it is. */
function provisionalChoice(
  core: WorkbenchCore,
  tabItems: readonly ConversationItem[],
  tab: WorkbenchTab,
  lookupPending: boolean,
): string | undefined {
  const held = core.freshSelection && !core.requestedId ? '' : core.selectedId;
  if (core.requestedSystemInbox) return core.requestedSystemInbox;
  if (core.requestedSupportInbox) return core.requestedSupportInbox;
  if (core.requestedId) return hasConversation(tabItems, core.requestedId) ? core.requestedId : undefined;
  if (held && isInboxId(held)) return held;
  if (held && hasConversation(tabItems, held)) return held;
  if (lookupPending) return undefined;
  return autoSelection(tabItems, tab, core.agentId)?.id ?? '';
}
