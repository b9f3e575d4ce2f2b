import { createOpenGeneration, type OpenGeneration } from '../../../core/notificationScope';
import { createPublisher } from '../../../core/stores/externalStore';
import type { ConversationItem, SelectionToken, VisitorActivity, WorkbenchTab } from '../model/conversationTypes';
import type { ChatMessage } from '../model/messageTypes';
import { KeptProfiles } from '../profile/keptProfiles';
import { createSelectionTracker, type SelectionTracker } from '../model/selectionTracker';
import type { VisitorFlag } from '../../../core/visitors/visitorFlags';
import { createArchiveMemory, type ArchiveMemory } from './archiveMemory';
import { HeldConversations, type ConversationList } from './conversationLists';
import { isInboxId } from './inboxIds';
import { ReadMemo } from './readMemo';
import { listDrawnAlike } from './presenceJudgement';
import type {
  ListPaging,
  LoadedSnapshot,
  PresenceClock,
  TypingPreview,
  WorkbenchDeps,
  WorkbenchSnapshot,
} from './storeTypes';

export type LoadKind = 'foreground' | 'silent' | 'more';

/** What a step captured before it awaited: it applies its result only while these are unchanged. */
export interface Capture {
  scope: string;
  token: string;
}

// Fields judged by what they draw rather than by identity.
const PRESENCE_DRAWN = new Set<keyof WorkbenchSnapshot>(['presenceNow', 'tabList', 'cache']);

/** Whether the views would show `next` as they show `published`. */
const drawnAlike = (published: WorkbenchSnapshot, next: WorkbenchSnapshot) =>
  (Object.keys(next) as (keyof WorkbenchSnapshot)[]).every(
    (field) => PRESENCE_DRAWN.has(field) || Object.is(published[field], next[field]),
  ) &&
  listDrawnAlike(published.tabList, published.presenceNow, next.tabList, next.presenceNow) &&
  listDrawnAlike(published.cache, published.presenceNow, next.cache, next.presenceNow);

/**
 * The workbench's state: published fields that views read, bookkeeping that only the steps read.
 * Steps change fields and call `changed`; inside `batch` the views hear of it once at the end.
 */
export class WorkbenchCore {
  // Published.
  scope = '';
  tab: WorkbenchTab;
  /** The tab's list and the cache; a burst changes their indexes, the arrays are built when read. */
  readonly heldTab = new HeldConversations();
  readonly heldCache = new HeldConversations();
  selectedId = '';
  requestedId = '';
  paging: ListPaging;
  pending = true;
  foregroundRunning = true;
  syncFailed = false;
  loadingMore = false;
  loadedSnapshot: LoadedSnapshot | null = null;
  loadedTabs: WorkbenchTab[] = [];
  keyword = '';
  unreadOnly = false;
  presenceNow: number;
  attention = false;
  messages = new Map<string, readonly ChatMessage[]>();
  typing = new Map<string, TypingPreview>();
  flagSavingVisitorId = '';
  /** Counts the conversations that became the selection: the composer takes the focus on each. */
  composerFocusRequest = 0;

  // Bookkeeping.
  pushedMark = '';
  requestedSystemInbox = '';
  requestedSupportInbox = '';
  freshSelection = false;
  readonly generations: Record<LoadKind, number> = { foreground: 0, silent: 0, more: 0 };
  readonly controllers: Partial<Record<LoadKind, AbortController>> = {};
  readonly seenClosed = new Set<string>();
  readonly handledClosings = new Set<string>();
  readonly closeTokens = new Map<string, SelectionToken>();
  readonly archive: ArchiveMemory = createArchiveMemory();
  readonly flagMemo = new Map<string, VisitorFlag>();
  readonly reads = new ReadMemo();
  /** The profile cache and memo: empty at mount, dropped with the page. */
  readonly profiles = new KeptProfiles();
  readonly visitorActivity = new Map<string, VisitorActivity>();
  readonly reloads = new Map<string, Promise<ConversationItem | undefined>>();
  readonly tracker: SelectionTracker = createSelectionTracker();
  readonly openSequence: OpenGeneration = createOpenGeneration();
  joinedId = '';
  refreshRunning = false;
  refreshStartedAt = Number.NEGATIVE_INFINITY;
  /** Set by the store: a tab change starts the tab's load; some steps end with a silent one. */
  onTabChanged?: () => void;
  loadSilently?: () => void;
  /** Set by the page's read sync: a visitor message reached the conversation open before the agent. */
  onVisitorMessageSeen?: (id: string) => void;
  /** Set by the system inbox: a silent load of the page it shows, along with every list refresh. */
  loadSystemMessages?: (options: { force: boolean }) => Promise<void>;

  /** The messages map made since the last publish: changed in place until then, not copied per frame. */
  private unpublishedMessages: Map<string, readonly ChatMessage[]> | undefined;
  /** Conversations whose lists changed since the last publish: their unsent sends are kept again. */
  private readonly unsentChanged = new Set<string>();
  private readonly publisher;
  private readonly clockPublisher;
  private batchDepth = 0;
  private dirty = false;

  constructor(
    readonly deps: WorkbenchDeps,
    initialTab: WorkbenchTab,
  ) {
    this.tab = initialTab;
    this.paging = { tab: initialTab, nextOffset: 0, total: 0, hasMore: false };
    this.presenceNow = deps.clock.now();
    this.publisher = createPublisher<WorkbenchSnapshot>(this.snapshot());
    this.clockPublisher = createPublisher(this.presenceNow);
  }

  readonly subscribe = (listener: () => void) => this.publisher.subscribe(listener);
  readonly getSnapshot = () => this.publisher.getSnapshot();
  /** The presence clock alone, for the views' texts made from it; each tick reaches only them. */
  readonly presenceClock: PresenceClock = {
    subscribe: (listener) => this.clockPublisher.subscribe(listener),
    getSnapshot: () => this.clockPublisher.getSnapshot(),
  };

  /** The presence clock reads `now`; the snapshot follows only when a row is judged differently by it. */
  movePresenceClock(now: number): void {
    this.presenceNow = now;
    this.clockPublisher.publish(now);
    this.changed();
  }

  get tabList(): ConversationList {
    return this.heldTab.array;
  }

  set tabList(list: ConversationList) {
    this.heldTab.array = list;
  }

  get cache(): ConversationList {
    return this.heldCache.array;
  }

  set cache(list: ConversationList) {
    this.heldCache.array = list;
  }

  get agentId(): string {
    return this.deps.identity.agentId();
  }

  now(): number {
    return this.deps.clock.now();
  }

  capture(): Capture {
    return { scope: this.scope, token: this.deps.identity.token() };
  }

  /** The page's scope is still the captured one and so is the token. */
  isCurrent(capture: Capture): boolean {
    return capture.scope !== '' && capture.scope === this.scope && capture.token === this.deps.identity.token();
  }

  changed(): void {
    this.dirty = true;
    if (this.batchDepth === 0) this.flush();
  }

  batch<T>(run: () => T): T {
    this.batchDepth += 1;
    try {
      return run();
    } finally {
      this.batchDepth -= 1;
      if (this.batchDepth === 0) this.flush();
    }
  }

  abortLoads(kinds: readonly LoadKind[] = ['foreground', 'silent', 'more']): void {
    for (const kind of kinds) {
      this.controllers[kind]?.abort();
      delete this.controllers[kind];
    }
  }

  bumpGenerations(): void {
    this.generations.foreground += 1;
    this.generations.silent += 1;
    this.generations.more += 1;
  }

  /** The foreground state is over without a page: nothing waits for one any more. */
  endForeground(): void {
    this.foregroundRunning = false;
    this.pending = false;
    this.changed();
  }

  clearLoadMore(): void {
    this.loadingMore = false;
    this.changed();
  }

  resetPaging(): void {
    this.paging = { tab: this.tab, nextOffset: 0, total: 0, hasMore: false };
    this.changed();
  }

  /** The selection becomes the id; the tracker follows, the joined id is forgotten on a change. */
  setSelection(id: string): void {
    if (id !== this.selectedId) {
      this.joinedId = '';
      if (id && !isInboxId(id)) this.composerFocusRequest += 1;
    }
    this.selectedId = id;
    this.tracker.syncSelection(id);
    this.changed();
  }

  clearSelection(): void {
    this.joinedId = '';
    this.setSelection('');
  }

  localCopy(id: string): ConversationItem | undefined {
    return this.heldTab.find(id) ?? this.heldCache.find(id);
  }

  /** Sets one conversation's messages; the published map is copied once per publish, not once per call. */
  setMessages(id: string, list: readonly ChatMessage[]): void {
    if (this.messages !== this.unpublishedMessages) {
      this.messages = new Map(this.messages);
      this.unpublishedMessages = this.messages;
    }
    const { unsent } = this.deps;
    // A conversation's first list of the page takes back the sends it left unsent before.
    const first = this.scope !== '' && unsent !== undefined && !this.messages.has(id);
    this.messages.set(id, first ? unsent.restoreInto(id, list) : list);
    if (this.scope && unsent) this.unsentChanged.add(id);
  }

  dismissNotices(id: string): void {
    if (id) this.deps.notices.dismissConversationNotices(id);
  }

  private flush(): void {
    if (!this.dirty) return;
    this.dirty = false;
    this.unpublishedMessages = undefined;
    if (this.scope) for (const id of this.unsentChanged) this.deps.unsent?.keep(id, this.messages.get(id) ?? []);
    this.unsentChanged.clear();
    const published = this.publisher.getSnapshot();
    const next = this.snapshot();
    // Changes that put back what was published (a refresh that brought the same rows) draw nothing,
    // nor does a clock tick after which every row is judged as before, nor a presence answer that
    // only moved a visitor's last-seen time: the rows keep their newer times here, and go out with
    // the next change that shows (at the latest when the drawn rows would read differently).
    if (drawnAlike(published, next)) return;
    this.publisher.publish(next);
  }

  private snapshot(): WorkbenchSnapshot {
    return {
      scope: this.scope,
      tab: this.tab,
      tabList: this.tabList,
      cache: this.cache,
      selectedId: this.selectedId,
      requestedId: this.requestedId,
      paging: this.paging,
      pending: this.pending,
      foregroundRunning: this.foregroundRunning,
      syncFailed: this.syncFailed,
      loadingMore: this.loadingMore,
      loadedSnapshot: this.loadedSnapshot,
      loadedTabs: this.loadedTabs,
      foregroundGeneration: this.generations.foreground,
      keyword: this.keyword,
      unreadOnly: this.unreadOnly,
      presenceNow: this.presenceNow,
      attention: this.attention,
      messages: this.messages,
      typing: this.typing,
      flagSavingVisitorId: this.flagSavingVisitorId,
      composerFocusRequest: this.composerFocusRequest,
    };
  }
}
