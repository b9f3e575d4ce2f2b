import type { ConversationItem } from '../model/conversationTypes';
import { conversationFromPayload } from '../model/conversationStatus';
import { normalizeConversation } from '../model/normalizeConversation';
import { mapConversations, upsert } from '../store/conversationLists';
import { applyMemos } from '../store/prepareRecord';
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

/**
 * The answer's conversation, when it has an id, normalised and with what the workbench remembers
 * (a name the agent gave the visitor, say) as every server copy gets it.
 */
export function answerConversation(
  core: WorkbenchCore,
  local: ConversationItem,
  answer: unknown,
): ConversationItem | undefined {
  const record = conversationFromPayload(answer);
  if (!record || typeof record.id !== 'string' || !record.id) return undefined;
  return applyMemos(core, normalizeConversation(record, presenceOf(local), core.now()));
}

/** An action's returned conversation replaces the copies in the tab list and the cache. */
export function applyActionConversation(core: WorkbenchCore, local: ConversationItem, answer: unknown): void {
  const item = answerConversation(core, local, answer);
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
