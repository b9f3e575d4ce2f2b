import type { ConversationItem } from '../model/conversationTypes';
import { conversationFromPayload } from '../model/conversationStatus';
import { normalizeConversation } from '../model/normalizeConversation';
import { mapConversations, upsert } from '../store/conversationLists';
import type { WorkbenchCore } from '../store/workbenchCore';

/** The local copy's presence rides along, so an answer never makes an online visitor look gone. */
export function presenceOf(local: ConversationItem) {
  return {
    id: local.visitorId,
    status: local.visitorStatus,
    lastSeenAt: local.visitorLastSeenAt,
    currentPage: local.visitorCurrentPage,
  };
}

/** The answer's conversation, normalised, when it has an id. */
export function answerConversation(
  local: ConversationItem,
  answer: unknown,
  now: number,
): ConversationItem | undefined {
  const record = conversationFromPayload(answer);
  if (!record || typeof record.id !== 'string' || !record.id) return undefined;
  return normalizeConversation(record, presenceOf(local), now);
}

/** An action's returned conversation replaces the copies in the tab list and the cache. */
export function applyActionConversation(core: WorkbenchCore, local: ConversationItem, answer: unknown): void {
  const item = answerConversation(local, answer, core.now());
  if (!item) return;
  core.tabList = upsert(core.tabList, item);
  core.cache = upsert(core.cache, item);
  core.changed();
}

/** One change to every copy with the id, in both lists. */
export function changeCopies(core: WorkbenchCore, id: string, change: (item: ConversationItem) => ConversationItem) {
  const apply = (item: ConversationItem) => (item.id === id ? change(item) : item);
  core.tabList = mapConversations(core.tabList, apply);
  core.cache = mapConversations(core.cache, apply);
  core.changed();
}
