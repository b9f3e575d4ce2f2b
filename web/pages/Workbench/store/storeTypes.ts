import type { ApiResult } from '../../../core/api/apiError';
import type { ConversationPage, Conversation, QueryParams, Rating } from '../../../core/api/client/conversations';
import type { RealtimeListener } from '../../../core/realtime/listeners';
import type { ExternalStore } from '../../../core/stores/externalStore';
import type { ConversationItem, WorkbenchTab } from '../model/conversationTypes';
import type { ChatMessage } from '../model/messageTypes';
import type { UnsentSends } from '../send/keptSends';

/** The server operations the workbench's list work reads. */
export interface WorkbenchApi {
  listConversationPage(params: QueryParams, options: { signal?: AbortSignal }): Promise<ApiResult<ConversationPage>>;
  getConversation(id: string, options: { signal?: AbortSignal }): Promise<ApiResult<Conversation>>;
  listRatings(params: QueryParams): Promise<ApiResult<Rating[]>>;
  markConversationUnread(id: string): Promise<ApiResult<{ unreadCount?: number }>>;
  saveVisitorName(visitorId: string, name: string): Promise<ApiResult<{ visitorDisplayName?: string }>>;
  getVisitorPresence(visitorId: string): Promise<ApiResult<unknown>>;
  saveVisitorFlag(visitorId: string, flagColor: string): Promise<ApiResult<{ visitorId?: string; flagColor?: string }>>;
}

export interface WorkbenchSocket {
  on<T = unknown>(type: string, handler: RealtimeListener<T>): () => void;
  joinConversation(conversationId: string): void;
}

export interface WorkbenchClock {
  now(): number;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  setInterval(run: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
  /** The next animation frame; realtime bursts are applied there. */
  requestFrame(run: () => void): unknown;
}

/** Who the page works for, read at the moment a step needs it. */
export interface WorkbenchIdentity {
  scope(): string;
  token(): string;
  agentId(): string;
}

/** The notification service as the workbench uses it; the page passes a quiet one until notices exist. */
export interface NoticePort {
  mayRaise(): boolean;
  notifyConversationEvent(notice: ConversationNotice): void;
  notifyIncomingMessage(notice: MessageNotice): void;
  dismissConversationNotices(conversationId: string): void;
  /** Runs `run`, the notices it raises remembered together at its end (a frame's burst of messages). */
  batch<T>(run: () => T): T;
}

export interface ConversationNotice {
  conversationId: string;
  emittedAt?: string;
  clientReceivedAt?: string;
  scope: string;
  visitor: string;
  kind: 'queue' | 'newVisitor';
  onClick(): void;
}

export interface MessageNotice {
  conversationId: string;
  activeConversationId: string;
  messageId?: string;
  emittedAt?: string;
  messageCreatedAt?: string;
  clientReceivedAt?: string;
  scope: string;
  visitor: string;
  content: string;
  onClick(): void;
}

/** What the page around the store offers: its query, its attention and its messages to the agent. */
export interface WorkbenchPage {
  isHidden(): boolean;
  /** Visible and focused. */
  hasAttention(): boolean;
  onWorkbenchRoute(): boolean;
  /** Replaces the history entry with "/workbench" and this query ("?tab=…" or ""). */
  replaceQuery(search: string): void;
  currentQuery(): string;
  errorToast(text: string): void;
  successToast(text: string): void;
  warningToast(text: string): void;
  warn(text: string, error?: unknown): void;
  focusWindow(): void;
}

export type MessageLoadResult = 'loaded' | 'skipped' | 'not_found' | 'unavailable' | 'failed';

/**
 * The message loader of the message view; the list work asks it for a conversation's newest page.
 * Its loads never reject: each applies its own page and failure (a retry in the view), so callers may drop them.
 */
export interface MessagePort {
  loadMessagePage(conversationId: string, offset: number, options: { silent: boolean }): Promise<MessageLoadResult>;
  abortForegroundLoads(): void;
  /** These conversations may have missed messages while the connection was down. */
  markMissedWhileOffline(conversationIds: readonly string[]): void;
  /** Reads the newest page (silently) once no load of the conversation runs, however many ran before. */
  loadNewestAfterRunning(conversationId: string): Promise<MessageLoadResult>;
}

export interface WorkbenchDeps {
  api: WorkbenchApi;
  socket: WorkbenchSocket;
  clock: WorkbenchClock;
  identity: WorkbenchIdentity;
  notices: NoticePort;
  page: WorkbenchPage;
  messages: MessagePort;
  /** Where the unsent sends of the scope are kept across pages, reloads and restarts. */
  unsent?: UnsentSends;
}

export interface ListPaging {
  tab: WorkbenchTab;
  nextOffset: number;
  total: number;
  hasMore: boolean;
}

export interface TypingPreview {
  conversationId: string;
  visitorId?: string;
  content: string;
  isTyping: true;
  updatedAt?: string;
}

export interface LoadedSnapshot {
  scope: string;
  tab: WorkbenchTab;
  generation: number;
}

/** The presence clock's time (ms), ticking every 30 s while the page is shown. */
export type PresenceClock = ExternalStore<number>;

/** What the views read; a new object after every applied change. */
export interface WorkbenchSnapshot {
  scope: string;
  tab: WorkbenchTab;
  tabList: readonly ConversationItem[];
  cache: readonly ConversationItem[];
  selectedId: string;
  requestedId: string;
  paging: ListPaging;
  pending: boolean;
  foregroundRunning: boolean;
  syncFailed: boolean;
  loadingMore: boolean;
  loadedSnapshot: LoadedSnapshot | null;
  loadedTabs: readonly WorkbenchTab[];
  foregroundGeneration: number;
  keyword: string;
  unreadOnly: boolean;
  /**
   * The time the rows' presence is judged at (their tab, who looks online, what the agent may do):
   * the presence clock, followed only when a tick changes such a judgement. Texts made from the
   * clock read `PresenceClock`.
   */
  presenceNow: number;
  attention: boolean;
  messages: ReadonlyMap<string, readonly ChatMessage[]>;
  typing: ReadonlyMap<string, TypingPreview>;
  /** The visitor whose flag is being saved, else the empty text. */
  flagSavingVisitorId: string;
  /** Rises each time a conversation becomes the selection; the composer focuses on a rise. */
  composerFocusRequest: number;
}
