import { keepUnchanged } from '../../../core/records/keepUnchanged';
import {
  isConversationInTab,
  conversationTabQuery,
  missingFromCompletePage,
  tabOfConversation,
} from '../model/conversationTabs';
import type { ConversationItem, SelectionToken, WorkbenchTab } from '../model/conversationTypes';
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
import { autoSelection, keepHeldTags, mergePageIntoList, normalizeListPage, type ListPage } from './listPage';
import { applyMemos, prepareRecord } from './prepareRecord';
import { recheckCompleteMinePage } from './minePageRecheck';
import { applyClosedConversation } from './closingPath';
import { removeConversation } from './removeConversation';
import { failureText } from './failureText';
import type { Capture, WorkbenchCore } from './workbenchCore';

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

/** One load of a tab's first page: what it captured at its start and whether it is still the current one. */
interface TabLoad {
  readonly core: WorkbenchCore;
  readonly tab: WorkbenchTab;
  readonly silent: boolean;
  readonly kind: 'silent' | 'foreground';
  readonly agentId: string;
  readonly capture: Capture;
  readonly controller: AbortController;
  readonly generation: number;
  readonly previousIds: readonly string[];
  readonly heldAtStart: ReadonlyMap<string, ConversationItem>;
  /** The selection the load may still change; renewed when the load itself selects. */
  selectionToken: SelectionToken;
  applied: boolean;
  current(): boolean;
}

/** What the load read from the page it got. */
interface TabPage {
  readonly page: ListPage;
  readonly cacheItems: ConversationList;
  readonly tabItems: ConversationList;
  readonly tabIds: readonly string[];
  /** Rows a complete page no longer lists (silent loads only). */
  readonly dropSet: Set<string>;
  readonly hasDropSet: boolean;
  /** A conversation the page does not list that is asked for or selected: read on its own. */
  readonly lookupId: string;
}

/**
 * Loads the first page of the current tab, in the foreground or silently, and merges it. True when
 * its result was applied; false when it was skipped, overtaken or failed. Never rejects: it applies
 * its own result and failure, so callers may drop it.
 */
export async function loadTab(core: WorkbenchCore, tab: WorkbenchTab, options: { silent?: boolean } = {}) {
  const load = beginTabLoad(core, tab, Boolean(options.silent));
  if (!load) return false;
  try {
    return await runTabLoad(load);
  } catch (error) {
    if (!load.current()) return false;
    if (load.silent) core.deps.page.warn('[Workbench] background conversation load failed', error);
    else {
      core.syncFailed = true;
      core.changed();
      core.deps.page.errorToast(failureText(error, '会话列表加载失败'));
    }
    return false;
  } finally {
    if (core.controllers[load.kind] === load.controller) delete core.controllers[load.kind];
    if (!load.silent && load.current()) {
      core.foregroundRunning = false;
      core.pending = !load.applied;
      core.changed();
    }
  }
}

/** Starts the load, overtaking the ones it replaces; undefined when there is nothing to load. */
function beginTabLoad(core: WorkbenchCore, tab: WorkbenchTab, silentAsked: boolean): TabLoad | undefined {
  if (tab !== core.tab) return undefined;
  const silent = silentAsked && !core.syncFailed;
  if (silent && core.foregroundRunning) return undefined;
  const capture = core.capture();
  if (!capture.scope || !capture.token) return undefined;
  const selectionToken = core.tracker.capture();
  const kind: TabLoad['kind'] = silent ? 'silent' : 'foreground';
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
  if (!silent) {
    core.syncFailed = false;
    core.pending = true;
    core.foregroundRunning = true;
    core.loadedSnapshot = null;
    core.generations.more += 1;
    core.loadingMore = false;
    core.changed();
  }
  const agentId = core.agentId;
  const load = { core, tab, silent, kind, agentId, capture, controller, generation, previousIds, heldAtStart };
  return { ...load, selectionToken, applied: false, current };
}

async function runTabLoad(load: TabLoad): Promise<boolean> {
  const { core, tab, controller } = load;
  const query = conversationTabQuery(tab, load.agentId);
  const answer = query
    ? await core.deps.api.listConversationPage({ ...query }, { signal: controller.signal })
    : { ok: true, message: '', data: { items: [], total: 0, limit: 20, offset: 0 } };
  if (!load.current()) return false;
  const tabPage = readTabPage(load, answer.data);
  if (!load.silent) showForegroundPage(load, tabPage);
  const { page, lookupId, tabIds, dropSet } = tabPage;
  const lookup = lookupId && !tabIds.includes(lookupId) ? await lookUpConversation(load, lookupId) : {};
  if (!lookup) return false;
  const rechecked =
    tab === 'mine' && page.offset === 0 && page.items.length >= page.total
      ? await recheckCompleteMinePage(core, load.heldAtStart, lookupId, tabIds, dropSet, load.current)
      : [];
  if (!load.current()) return false;
  return placeTabPage(load, tabPage, rechecked, lookup.looked);
}

/** Takes the page's paging and sorts its rows into the cache's and the tab's. */
function readTabPage(load: TabLoad, data: unknown): TabPage {
  const { core, tab, silent, previousIds } = load;
  const page = normalizeListPage(data);
  const pageEnd = page.offset + page.items.length;
  const nextOffset = silent && core.paging.tab === tab ? Math.max(pageEnd, core.paging.nextOffset) : pageEnd;
  core.paging = keepUnchanged(core.paging, { tab, nextOffset, total: page.total, hasMore: nextOffset < page.total });
  const records = page.items.filter(isWorkbenchConversation);
  const prepared = records.map((record) => ({ record, item: prepareRecord(core, record, load.heldAtStart) }));
  const cacheItems = sorted(prepared.map(({ item }) => item));
  const inTab = prepared
    .filter(({ record, item }) => isConversationInTab(record, tab, load.agentId, item, core.presenceNow))
    .map(({ item }) => item);
  const tabItems = keepHeldTags(inTab, core.cache, core.tabList);
  const tabIds = idsOf(tabItems);
  const missing = silent
    ? missingFromCompletePage(previousIds, tabIds, { ...page, count: page.items.length })
    : undefined;
  const selected = core.selectedId;
  const lookupId =
    core.requestedId ||
    (selected && !isInboxId(selected) && previousIds.includes(selected) && !tabIds.includes(selected) ? selected : '');
  return {
    page,
    cacheItems,
    tabItems,
    tabIds,
    dropSet: new Set(missing ?? []),
    hasDropSet: Boolean(missing),
    lookupId,
  };
}

/** A foreground load shows its page at once, with the selection it offers, before any look-up. */
function showForegroundPage(load: TabLoad, { cacheItems, tabItems, tabIds, lookupId }: TabPage) {
  const { core, tab } = load;
  core.cache = mergeIntoCache(core, cacheItems);
  core.tabList = mergePageIntoList(core.tabList, tabItems, load.previousIds, stillInTab(core, tab));
  core.loadedSnapshot = { scope: load.capture.scope, tab, generation: load.generation };
  if (!core.loadedTabs.includes(tab)) core.loadedTabs = [...core.loadedTabs, tab];
  load.applied = true;
  core.pending = false;
  core.changed();
  if (!core.tracker.isCurrent(load.selectionToken)) return;
  const chosen = provisionalChoice(core, tabItems, tab, Boolean(lookupId && !tabIds.includes(lookupId)));
  if (chosen === undefined) return;
  core.freshSelection = false;
  core.setSelection(chosen);
  load.selectionToken = core.tracker.capture();
}

/**
 * Reads the one conversation the page did not list; a foreground load shows it in the tab when it
 * belongs there. Undefined when the load was overtaken meanwhile.
 */
async function lookUpConversation(load: TabLoad, lookupId: string): Promise<{ looked?: ConversationItem } | undefined> {
  const { core, tab } = load;
  const requestedAtStart = core.requestedId;
  try {
    const single = await core.deps.api.getConversation(lookupId, { signal: load.controller.signal });
    if (!load.current()) return undefined;
    const record = unwrapConversation(single.data);
    if (!record || !isWorkbenchConversation(record)) return {};
    const looked = prepareRecord(core, record, load.heldAtStart);
    if (
      !load.silent &&
      stillInTab(core, tab)(looked) &&
      core.tracker.isCurrent(load.selectionToken) &&
      core.requestedId === requestedAtStart
    ) {
      core.cache = upsert(core.cache, looked);
      core.tabList = upsert(core.tabList, looked);
      if (lookupId === core.requestedId || core.selectedId === lookupId) core.setSelection(lookupId);
      core.changed();
    }
    return { looked };
  } catch (error) {
    if (!load.current()) return undefined;
    if (isMissingConversationError(error)) removeConversation(core, lookupId);
    return {};
  }
}

/**
 * Puts the page's rows, the rechecked ones and the looked-up conversation in place. A looked-up
 * conversation of another tab is kept in the cache and the page query moves to its tab.
 */
function placeTabPage(
  load: TabLoad,
  tabPage: TabPage,
  rechecked: readonly ConversationItem[],
  lookedUp: ConversationItem | undefined,
): boolean {
  const { core, tab, agentId } = load;
  const { lookupId, dropSet } = tabPage;
  let looked = lookedUp;
  if (core.pushedMark && core.pushedMark === core.requestedId) core.pushedMark = '';
  if (looked && looked.status === 'closed' && tabOfConversation(looked, agentId, core.presenceNow) !== tab) {
    dropSet.delete(lookupId);
    if (applyClosedConversation(core, looked)) return true;
    looked = undefined;
  }
  if (looked && core.requestedId && core.requestedId !== lookupId) looked = undefined;

  let result = sorted([...tabPage.tabItems, ...rechecked].map((item) => applyMemos(core, item)));
  if (looked) {
    const lookedTab = tabOfConversation(looked, agentId, core.presenceNow);
    if (lookedTab !== tab) {
      core.cache = sorted(upsert(core.cache, looked));
      core.changed();
      if (core.tracker.isCurrent(load.selectionToken)) {
        const id = looked.id ?? '';
        core.deps.page.replaceQuery(`?tab=${lookedTab}&conversationId=${encodeURIComponent(id)}`);
        return true;
      }
    } else {
      dropSet.delete(lookupId);
      if (!hasConversation(result, lookupId)) result = [looked, ...result];
    }
  }
  applyTabResult(load, tabPage, result, looked);
  return true;
}

/** The merged rows replace the tab's and the cache's; a foreground load then settles the selection. */
function applyTabResult(
  load: TabLoad,
  tabPage: TabPage,
  result: ConversationList,
  looked: ConversationItem | undefined,
) {
  const { core, tab, agentId, previousIds } = load;
  const fresh = core.freshSelection && !load.silent && !core.requestedId;
  if (fresh) core.freshSelection = false;
  const wanted = core.requestedId || (fresh ? '' : core.selectedId);
  const candidate = findConversation(result, wanted) ?? autoSelection(result, tab, agentId);
  const merged = mergeIntoCache(core, tabPage.cacheItems);
  const cache = sorted(withoutIds(looked ? upsert(merged, looked) : merged, tabPage.dropSet));
  if (load.silent) {
    core.cache = keepHeldEntries(core.cache, cache);
    core.tabList = keepHeldEntries(
      core.tabList,
      tabPage.hasDropSet
        ? mergePageIntoList(core.tabList, result, previousIds, stillInTab(core, tab))
        : sorted(withServerCopies(core.tabList.filter(stillInTab(core, tab)), result)),
    );
    core.changed();
    if (
      core.tracker.isCurrent(load.selectionToken) &&
      core.deps.page.hasAttention() &&
      core.messages.has(core.selectedId)
    )
      core.tracker.markReady(core.selectedId);
    return;
  }
  core.cache = cache;
  core.tabList = mergePageIntoList(core.tabList, result, previousIds, stillInTab(core, tab));
  core.changed();
  if (!core.tracker.isCurrent(load.selectionToken)) return;
  const held = fresh ? '' : core.selectedId;
  const next =
    core.requestedSystemInbox ||
    core.requestedSupportInbox ||
    (!core.requestedId && held && isInboxId(held) ? held : '') ||
    (held && !core.requestedId && hasConversation(result, held) ? held : '') ||
    candidate?.id ||
    '';
  core.setSelection(next);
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
