import type { ExternalStore } from '../../../core/stores/externalStore';
import { tabOfConversation } from '../model/conversationTabs';
import type { ConversationItem, WorkbenchTab } from '../model/conversationTypes';
import type { VisitorFlagColor } from '../model/visitorFlags';
import { conversationIdFromSearch, tabFromSearch } from '../model/conversationHelpers';
import { filterConversations } from '../listView/groupConversations';
import { findConversation } from './conversationLists';
import { ensureSelection } from './ensureSelection';
import { createFrameBuffer } from './frameBuffer';
import { isInboxId } from './inboxIds';
import { leaveSupportInbox, leaveSystemInbox, selectInbox } from './inboxSelection';
import { loadMoreConversations, type LoadMoreResult } from './loadMore';
import { loadTab } from './loadTab';
import { createNoticeKeys } from './noticeKeys';
import { listenToRealtime } from './realtimeEvents';
import { createPresencePoll } from './presencePoll';
import { scheduleListRefresh } from './refreshScheduler';
import type { ChatMessage } from '../model/messageTypes';
import { mapConversations } from './conversationLists';
import { removeConversation } from './removeConversation';
import { markUnread, renameVisitor, saveFlagChoice } from './rowActions';
import type { PresenceClock, WorkbenchDeps, WorkbenchSnapshot } from './storeTypes';
import { switchTab } from './switchTab';
import { openConversationFromNotice, openSelection } from './upkeep';
import { WorkbenchCore } from './workbenchCore';
import { workbenchSendTargets, type SendTargets } from '../send/workbenchSendTargets';

/** Its promises never reject: each load and row action shows its own result and failure, so views may drop them. */
export interface WorkbenchStore extends ExternalStore<WorkbenchSnapshot> {
  /** The state the conversation actions and the detail panel work on. */
  readonly core: WorkbenchCore;
  /** What texts made from the presence clock (durations, "5 分钟前") read. */
  readonly presenceClock: PresenceClock;
  /** The page's notification scope took effect (or became empty). */
  setScope(scope: string): void;
  /** The page query changed; `pushed` when the navigation added a history entry. */
  applyQuery(search: string, pushed?: boolean): void;
  selectConversation(id: string, groupIds?: readonly string[]): void;
  changeTab(tab: WorkbenchTab): void;
  setKeyword(keyword: string): void;
  setUnreadOnly(unreadOnly: boolean): void;
  /** The current tab reloaded silently (after a recall, say); the manual refresh is the actions'. */
  refreshList(): Promise<boolean>;
  loadMore(): Promise<LoadMoreResult>;
  openFromNotice(conversationId: string): void;
  selectInbox(id: string): void;
  leaveSystemInbox(): void;
  leaveSupportInbox(): void;
  markUnread(row: ConversationItem): Promise<void>;
  renameVisitor(name: string, row: ConversationItem): Promise<boolean>;
  saveFlagChoice(row: ConversationItem, color: VisitorFlagColor | ''): Promise<void>;
  /** Window focus, blur or visibility changed: attention is read again, a return refreshes the list. */
  attentionChanged(trigger: 'focus' | 'blur' | 'visibility'): void;
  /** The held messages and rows as the send pipeline writes them. */
  sendTargets(): SendTargets;
  /**
   * Starts listening to the socket and the clocks. Creating the store does neither, so a store
   * made for a render that never commits (a suspended one, say) holds nothing.
   */
  start(): void;
  /** Stops what `start` began and every load; `start` may follow again. */
  dispose(): void;
  /** The message view's writes: one conversation's list replaced by `update` of it. */
  updateMessages(id: string, update: (list: readonly ChatMessage[]) => readonly ChatMessage[]): void;
  /** The conversation is gone for this agent (403 or 404 of its messages). */
  removeConversation(id: string): void;
  /** Read sync: every row of the id with unread messages drops to 0; true when one had any. */
  clearUnread(id: string): boolean;
  /** Read sync hears of each visitor message that arrives in the conversation open before the agent. */
  onVisitorMessageSeen(handler: ((id: string) => void) | undefined): void;
  /** The system inbox's silent load, run with every scheduled list refresh. */
  onSystemRefresh(loader: ((options: { force: boolean }) => Promise<void>) | undefined): void;
  /** A transfer to this agent less than 6 s ago: its notice stays when the conversation becomes readable. */
  isTransferProtected(id: string): boolean;
}

const PRESENCE_CLOCK_MS = 30_000;
const REFRESH_MS = 30_000;

/** The workbench's one store: its list state, its loads and the realtime frames that keep it current. */
export function createWorkbenchStore(deps: WorkbenchDeps, initialTab: WorkbenchTab): WorkbenchStore {
  const core = new WorkbenchCore(deps, initialTab);
  const keys = createNoticeKeys();
  const { clock, page } = deps;
  const buffer = createFrameBuffer(clock, (run) => core.batch(run));
  // The refresh keeps its own failures; the frames and clocks that call it wait for nothing.
  const refresh = (force: boolean, systemMessagesForce = false) =>
    void scheduleListRefresh(core, { force, systemMessagesForce });
  const tickPresenceClock = () => core.movePresenceClock(clock.now());

  const presencePoll = createPresencePoll(core);
  /** After every change: the selection settles and a newly selected conversation is opened. */
  const settle = () => {
    ensureSelection(core);
    followTab();
    openSelection(core);
    presencePoll.follow();
  };
  core.subscribe(settle);

  const startTabLoad = () => {
    // The tab's load applies its own result and failure.
    if (core.requestedSystemInbox || core.requestedSupportInbox) {
      core.endForeground();
      void loadTab(core, core.tab, { silent: true });
    } else void loadTab(core, core.tab);
  };
  core.onTabChanged = startTabLoad;
  // The silent load applies its own result and failure.
  core.loadSilently = () => void loadTab(core, core.tab, { silent: true });

  /** A conversation that changed tab under the agent's eyes takes the view along. */
  function followTab() {
    if (core.pending || core.foregroundRunning) return;
    const item = findConversation(core.tabList, core.selectedId);
    if (!item?.id) return;
    const tab = tabOfConversation(item, core.agentId, core.presenceNow);
    if (tab !== core.tab) switchTab(core, tab, item.id);
  }

  /** The socket frames and the clocks; what it answers stops them. */
  const listen = () => {
    const stopEvents = listenToRealtime(core, keys, buffer, () => refresh(true, true));
    const timers = [
      // A hidden page shows nobody's presence: the clock catches up when the page is shown again.
      clock.setInterval(() => {
        if (!page.isHidden()) tickPresenceClock();
      }, PRESENCE_CLOCK_MS),
      clock.setInterval(() => refresh(true), REFRESH_MS),
    ];
    return () => {
      stopEvents();
      for (const timer of timers) clock.clearInterval(timer);
    };
  };
  let stopListening: (() => void) | undefined;

  function resetForScope(scope: string) {
    core.abortLoads();
    core.scope = scope;
    core.tabList = [];
    core.cache = [];
    core.loadedTabs = [];
    core.syncFailed = false;
    core.pending = true;
    core.foregroundRunning = false;
    core.loadingMore = false;
    core.loadedSnapshot = null;
    core.tracker.reset(scope);
    for (const set of [core.seenClosed, core.handledClosings]) set.clear();
    core.closeTokens.clear();
    core.archive.clear();
    core.flagMemo.clear();
    core.reads.clear();
    core.profiles.clear();
    core.flagSavingVisitorId = '';
    core.reloads.clear();
    core.messages = new Map();
    core.typing = new Map();
    core.bumpGenerations();
    core.openSequence.invalidate();
    core.selectedId = '';
    core.joinedId = '';
    core.changed();
  }

  const store: WorkbenchStore = {
    core,
    presenceClock: core.presenceClock,
    subscribe: core.subscribe,
    getSnapshot: core.getSnapshot,
    setScope(scope) {
      if (scope === core.scope) return;
      core.batch(() => resetForScope(scope));
      if (scope) startTabLoad();
    },
    applyQuery(search, pushed = false) {
      core.batch(() => {
        const tab = tabFromSearch(search);
        const conversationId = conversationIdFromSearch(search);
        if (conversationId !== core.requestedId) core.pushedMark = pushed ? conversationId : '';
        core.requestedId = conversationId;
        if (conversationId && isInboxId(core.selectedId)) core.clearSelection();
        const inPlace =
          conversationId !== '' &&
          conversationId === core.selectedId &&
          Boolean(findConversation(core.tabList, conversationId) ?? findConversation(core.cache, conversationId));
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
          if (findConversation(core.tabList, conversationId) ?? findConversation(core.cache, conversationId))
            core.setSelection(conversationId);
          else startTabLoad();
        }
      });
    },
    selectConversation(id, groupIds = []) {
      if (!id) return;
      core.openSequence.invalidate();
      core.batch(() => {
        core.tracker.select(id);
        deps.messages.abortForegroundLoads();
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
        if (already && !core.messages.has(id)) void deps.messages.loadMessagePage(id, 0, { silent: false });
        if (already && core.tab === rowTab && core.requestedId === id) return;
        if (!already) core.joinedId = '';
        switchTab(core, rowTab, id);
        if (!already) core.setSelection(id);
      });
    },
    changeTab(tab) {
      core.openSequence.invalidate();
      core.batch(() => {
        if (tab !== core.tab) {
          core.tracker.select('');
          deps.messages.abortForegroundLoads();
        }
        switchTab(core, tab);
      });
    },
    setKeyword(keyword) {
      core.keyword = keyword;
      core.changed();
    },
    setUnreadOnly(unreadOnly) {
      core.unreadOnly = unreadOnly;
      core.changed();
    },
    refreshList: () => loadTab(core, core.tab, { silent: true }),
    loadMore: () => loadMoreConversations(core),
    // The opening applies its own result and failure.
    openFromNotice: (id) => void openConversationFromNotice(core, id),
    selectInbox(id) {
      core.openSequence.invalidate();
      core.batch(() => selectInbox(core, id));
    },
    leaveSystemInbox: () => core.batch(() => leaveSystemInbox(core)),
    leaveSupportInbox: () => core.batch(() => leaveSupportInbox(core)),
    markUnread: (row) => markUnread(core, row),
    renameVisitor: (name, row) => renameVisitor(core, name, row),
    saveFlagChoice: (row, color) => saveFlagChoice(core, row, color),
    attentionChanged(trigger) {
      if (trigger !== 'blur') refresh(trigger === 'visibility');
      if (trigger === 'visibility' && !page.isHidden() && clock.now() - core.presenceNow >= PRESENCE_CLOCK_MS)
        tickPresenceClock();
      const attention = page.hasAttention();
      if (attention !== core.attention) {
        core.attention = attention;
        if (!attention) {
          core.tracker.suspend();
          deps.messages.abortForegroundLoads();
        }
        core.changed();
      }
    },
    sendTargets: () => workbenchSendTargets(core),
    start() {
      stopListening ??= listen();
    },
    dispose() {
      stopListening?.();
      stopListening = undefined;
      presencePoll.dispose();
      buffer.dispose();
      core.tracker.suspend();
      core.abortLoads();
      core.scope = '';
      core.reloads.clear();
      core.profiles.clear();
      core.openSequence.invalidate();
    },
    updateMessages(id, update) {
      if (!id) return;
      core.setMessages(id, update(core.messages.get(id) ?? []));
      core.changed();
    },
    removeConversation: (id) => core.batch(() => removeConversation(core, id)),
    isTransferProtected: (id) => keys.transferMarkers.has(id),
    onVisitorMessageSeen(handler) {
      core.onVisitorMessageSeen = handler;
    },
    onSystemRefresh(loader) {
      core.loadSystemMessages = loader;
    },
    clearUnread(id) {
      core.reads.noteRead(id, [findConversation(core.tabList, id), findConversation(core.cache, id)]);
      const unread = (entry: ConversationItem) => entry.id === id && entry.unread > 0;
      if (!core.tabList.some(unread) && !core.cache.some(unread)) return false;
      const cleared = (entry: ConversationItem) => (unread(entry) ? { ...entry, unread: 0 } : entry);
      core.tabList = mapConversations(core.tabList, cleared);
      core.cache = mapConversations(core.cache, cleared);
      core.changed();
      return true;
    },
  };
  return store;
}
