import type { ExternalStore } from '../../../core/stores/externalStore';
import type { ConversationItem, WorkbenchTab } from '../model/conversationTypes';
import type { VisitorFlagColor } from '../../../core/visitors/visitorFlags';
import { changeTab, followTab, selectConversation } from './conversationSelection';
import { ensureSelection } from './ensureSelection';
import { createFrameBuffer } from './frameBuffer';
import { leaveSupportInbox, leaveSystemInbox, selectInbox } from './inboxSelection';
import { loadMoreConversations, type LoadMoreResult } from './loadMore';
import { loadTab } from './loadTab';
import { createNoticeKeys } from './noticeKeys';
import { applyPageQuery } from './pageQuery';
import { createPresencePoll } from './presencePoll';
import { subscribeToFrames } from './realtimeEvents';
import { scheduleListRefresh } from './refreshScheduler';
import type { ChatMessage } from '../model/messageTypes';
import { removeConversation } from './removeConversation';
import { clearUnread, markUnread, renameVisitor, saveFlagChoice } from './rowActions';
import { resetForScope } from './scopeReset';
import type { PresenceClock, WorkbenchDeps, WorkbenchSnapshot } from './storeTypes';
import { attentionChanged, startClocks } from './pageClocks';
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

/** The workbench's one store: its list state, its loads and the realtime frames that keep it current. */
export function createWorkbenchStore(deps: WorkbenchDeps, initialTab: WorkbenchTab): WorkbenchStore {
  const core = new WorkbenchCore(deps, initialTab);
  const keys = createNoticeKeys();
  const buffer = createFrameBuffer(deps.clock, (run) => deps.notices.batch(() => core.batch(run)));
  // The refresh keeps its own failures; the frames and clocks that call it wait for nothing.
  const refresh = (force: boolean, systemMessagesForce = false) =>
    void scheduleListRefresh(core, { force, systemMessagesForce });

  const presencePoll = createPresencePoll(core);
  /** After every change: the selection settles and a newly selected conversation is opened. */
  const settle = () => {
    ensureSelection(core);
    followTab(core);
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

  /** The socket frames and the clocks; what it answers stops them. */
  const listen = () => {
    const stops = [subscribeToFrames(core, keys, buffer, () => refresh(true, true)), startClocks(core, refresh)];
    return () => {
      for (const stop of stops) stop();
    };
  };
  let stopListening: (() => void) | undefined;

  const store: WorkbenchStore = {
    core,
    presenceClock: core.presenceClock,
    subscribe: core.subscribe,
    getSnapshot: core.getSnapshot,
    setScope(scope) {
      if (scope === core.scope) return;
      core.batch(() => resetForScope(core, scope));
      if (scope) startTabLoad();
    },
    applyQuery(search, pushed = false) {
      core.batch(() => applyPageQuery(core, search, pushed, startTabLoad));
    },
    selectConversation(id, groupIds = []) {
      if (!id) return;
      core.openSequence.invalidate();
      core.batch(() => selectConversation(core, keys, id, groupIds));
    },
    changeTab(tab) {
      core.openSequence.invalidate();
      core.batch(() => changeTab(core, tab));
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
    attentionChanged: (trigger) => attentionChanged(core, trigger, refresh),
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
    clearUnread: (id) => clearUnread(core, id),
  };
  return store;
}
