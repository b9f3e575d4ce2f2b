/**
 * The messages of the workbench's conversations: pages loaded from the server (newest first,
 * 20 at a time), older pages prepended, and the local rows a send makes. The lists live in the
 * workbench store (realtime frames merge there too); this store keeps each conversation's paging.
 *
 * Local rows, for the send pipeline (`clientMessageId` names the send):
 * - `insertLocalEcho(conversationId, echo)`: shows an outgoing message at once (id "local-…").
 * - `replaceEcho(conversationId, serverMessages)`: the server's message(s) take the echo's place;
 *   the first part of a multi-part send keeps the echo's row.
 * - `markEcho(conversationId, clientMessageId, sendStatus, sendError?)`: "failed", "unknown",
 *   "sending" or "queued" on the echo.
 * - `removeEcho(conversationId, clientMessageId)`: drops the echo.
 * - `appendLocalSystemMessage(conversationId, content, id?)`: a system line made on the spot.
 */
import type { ApiResult } from '../../../core/api/apiError';
import type { QueryParams } from '../../../core/api/client/conversations';
import { createPublisher, type ExternalStore } from '../../../core/stores/externalStore';
import { isMissingConversationError } from '../model/conversationHelpers';
import { localSystemMessage, markLocalRow, countServerMessages } from '../model/localRows';
import { mergeMessages } from '../model/messageBatchMerge';
import { compareMessages, isLocalEchoId } from '../model/messageIdentity';
import { mergeMessageIntoList } from '../model/messageMerge';
import type { ChatMessage } from '../model/messageTypes';
import { normalizeMessage } from '../model/normalizeMessage';
import { isRecalledRecord } from '../model/recalledRecord';
import type { MessageLoadResult, MessagePort } from '../store/storeTypes';

export const MESSAGE_PAGE_SIZE = 20;

/**
 * Both merges give the same list; the batch one works out every held message's order again,
 * which costs more than placing 20 messages one by one once a conversation holds thousands.
 */
const mergePage = (list: readonly ChatMessage[], page: readonly ChatMessage[]) =>
  list.length <= 10 * MESSAGE_PAGE_SIZE ? mergeMessages(list, page) : page.reduce(mergeMessageIntoList, list);

export interface MessagePaging {
  hasMore: boolean;
  loadingMore: boolean;
  /** The offset of a page whose foreground load failed: the view offers to load it again. */
  failedOffset?: number;
}

export interface MessageStoreDeps {
  listMessages(
    conversationId: string,
    params: QueryParams,
    options: { signal?: AbortSignal },
  ): Promise<ApiResult<unknown[]>>;
  /** The workbench store's lists: read and replaced whole. */
  held: {
    read(conversationId: string): readonly ChatMessage[] | undefined;
    write(conversationId: string, update: (list: readonly ChatMessage[]) => readonly ChatMessage[]): void;
  };
  scope(): string;
  token(): string;
  selectedId(): string;
  /** A foreground load met 403 or 404: the conversation leaves the workbench. */
  onMissing(conversationId: string): void;
  /** The page's rating-invitation mark for the row. */
  onRatingInvite?(conversationId: string, message: ChatMessage): void;
  warn(text: string, error?: unknown): void;
}

export interface MessageStore extends MessagePort, ExternalStore<ReadonlyMap<string, MessagePaging>> {
  loadOlderMessages(conversationId: string): Promise<MessageLoadResult>;
  insertLocalEcho(conversationId: string, echo: ChatMessage): void;
  replaceEcho(conversationId: string, serverMessages: readonly ChatMessage[]): void;
  markEcho(conversationId: string, clientMessageId: string, sendStatus: string, sendError?: string): void;
  removeEcho(conversationId: string, clientMessageId: string): void;
  appendLocalSystemMessage(conversationId: string, content: string, id?: string): void;
  /** The signed-in scope changed: paging and running loads are forgotten. */
  reset(): void;
}

interface RunningLoad {
  controller: AbortController;
  scope: string;
  token: string;
  selectedId: string;
  silent: boolean;
  /** Settles when the load has ended, whatever its result. */
  ended: Promise<void>;
}

const isEchoOf = (clientMessageId: string) => (message: ChatMessage) =>
  message.clientMessageId === clientMessageId && isLocalEchoId(message.id);

/**
 * What a page standing alone keeps of the held list: the local rows, and the messages newer than
 * its newest, whose frames came while the page was on its way (the page was read before them).
 */
const keptBesidePage = (list: readonly ChatMessage[], page: readonly ChatMessage[]) => {
  const newest = page.at(-1);
  return list.filter(
    (message) =>
      message.localRow || isLocalEchoId(message.id) || (newest !== undefined && compareMessages(message, newest) > 0),
  );
};

/**
 * A full newest page whose oldest message is not held leaves messages between it and the held
 * ones unseen, and the next older page (read at the count of held messages) would skip them; so
 * would a page of a conversation that missed messages while offline. The page then stands alone.
 */
function startsAHole(list: readonly ChatMessage[], page: readonly ChatMessage[], stale: boolean): boolean {
  if (page.length < MESSAGE_PAGE_SIZE || countServerMessages(list) === 0) return false;
  const oldest = page[0]?.id;
  return stale || !list.some((message) => message.id === oldest);
}

/** The rows the page writes itself: echoes of the agent's sends and local system lines. */
function localRowWrites(held: MessageStoreDeps['held']) {
  const writes: Pick<
    MessageStore,
    'insertLocalEcho' | 'replaceEcho' | 'markEcho' | 'removeEcho' | 'appendLocalSystemMessage'
  > = {
    insertLocalEcho(id, echo) {
      held.write(id, (list) => mergeMessageIntoList(list, markLocalRow({ ...echo, conversationId: id })));
    },
    replaceEcho(id, serverMessages) {
      const incoming = serverMessages.map((message) => ({ ...message, conversationId: message.conversationId || id }));
      held.write(id, (list) => mergeMessages(list, incoming));
    },
    markEcho(id, clientMessageId, sendStatus, sendError) {
      held.write(id, (list) =>
        list.map((message) => (isEchoOf(clientMessageId)(message) ? { ...message, sendStatus, sendError } : message)),
      );
    },
    removeEcho(id, clientMessageId) {
      held.write(id, (list) => list.filter((message) => !isEchoOf(clientMessageId)(message)));
    },
    appendLocalSystemMessage(id, content, messageId) {
      held.write(id, (list) =>
        mergeMessageIntoList(list, { ...localSystemMessage(content, messageId), conversationId: id }),
      );
    },
  };
  return writes;
}

export function createMessageStore(deps: MessageStoreDeps): MessageStore {
  let paging = new Map<string, MessagePaging>();
  const publisher = createPublisher<ReadonlyMap<string, MessagePaging>>(paging);
  const loads = new Map<string, RunningLoad>();
  // Conversations whose held messages may have a hole from a connection loss: their next newest
  // page replaces what the server holds of them instead of merging beside it.
  const missedWhileOffline = new Set<string>();

  const setPaging = (id: string, change: (current: MessagePaging | undefined) => MessagePaging) => {
    paging = new Map(paging);
    paging.set(id, change(paging.get(id)));
    publisher.publish(paging);
  };
  const isCurrent = (id: string, load: RunningLoad) =>
    loads.get(id) === load &&
    !load.controller.signal.aborted &&
    load.scope !== '' &&
    load.scope === deps.scope() &&
    load.token === deps.token() &&
    (load.silent || deps.selectedId() === load.selectedId);

  async function loadMessagePage(
    id: string,
    offset: number,
    { silent }: { silent: boolean },
  ): Promise<MessageLoadResult> {
    if (!id || loads.has(id)) return 'skipped';
    let end = () => {};
    const load: RunningLoad = {
      controller: new AbortController(),
      scope: deps.scope(),
      token: deps.token(),
      selectedId: deps.selectedId(),
      silent,
      ended: new Promise<void>((done) => (end = done)),
    };
    loads.set(id, load);
    setPaging(id, (current) => ({
      hasMore: current?.hasMore ?? true,
      loadingMore: offset > 0 || Boolean(current?.loadingMore),
    }));
    try {
      const answer = await deps.listMessages(
        id,
        { limit: MESSAGE_PAGE_SIZE, offset },
        { signal: load.controller.signal },
      );
      if (!isCurrent(id, load)) return 'skipped';
      const records = Array.isArray(answer.data) ? answer.data : [];
      const page = records
        .filter((record) => !isRecalledRecord(record))
        .map((record) => ({ ...normalizeMessage(record), conversationId: id }))
        .reverse();
      const invite = page.find((message) => message.type === 'rating_invite');
      if (invite) deps.onRatingInvite?.(id, invite);
      const newest = offset === 0;
      const stale = newest && missedWhileOffline.delete(id);
      deps.held.write(id, (list) =>
        mergePage(newest && startsAHole(list, page, stale) ? keptBesidePage(list, page) : list, page),
      );
      setPaging(id, () => ({ hasMore: records.length === MESSAGE_PAGE_SIZE, loadingMore: false }));
      return 'loaded';
    } catch (error) {
      if (!isCurrent(id, load)) return 'skipped';
      const status = Number((error as { status?: unknown }).status);
      if (!silent && isMissingConversationError(error)) deps.onMissing(id);
      else if (silent) deps.warn('[Workbench] background message load failed', error);
      setPaging(id, (current) => ({
        hasMore: current?.hasMore ?? true,
        loadingMore: false,
        failedOffset: silent || isMissingConversationError(error) ? current?.failedOffset : offset,
      }));
      return status === 404 ? 'not_found' : status === 403 ? 'unavailable' : 'failed';
    } finally {
      if (loads.get(id) === load) loads.delete(id);
      end();
    }
  }

  return {
    subscribe: publisher.subscribe,
    getSnapshot: publisher.getSnapshot,
    loadMessagePage,
    markMissedWhileOffline(ids) {
      for (const id of ids) missedWhileOffline.add(id);
    },
    async loadNewestAfterRunning(id) {
      // A load under way may have read the server before messages it then missed were stored.
      for (let running = loads.get(id); running; running = loads.get(id)) await running.ended;
      return loadMessagePage(id, 0, { silent: true });
    },
    abortForegroundLoads() {
      for (const [id, load] of loads) {
        if (load.silent) continue;
        load.controller.abort();
        loads.delete(id);
        if (paging.get(id)?.loadingMore)
          setPaging(id, (current) => ({ hasMore: current?.hasMore ?? true, loadingMore: false }));
      }
    },
    loadOlderMessages(id) {
      const state = paging.get(id);
      if (!id || loads.has(id) || state?.hasMore === false) return Promise.resolve('skipped');
      return loadMessagePage(id, countServerMessages(deps.held.read(id) ?? []), { silent: false });
    },
    ...localRowWrites(deps.held),
    reset() {
      for (const load of loads.values()) load.controller.abort();
      loads.clear();
      paging = new Map();
      publisher.publish(paging);
    },
  };
}
