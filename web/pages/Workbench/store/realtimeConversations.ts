import type { ConversationEvent, TransferEvent } from '../../../core/realtime/events';
import { isRecord, textOf } from '../../../core/records/readers';
import { isStaleConversationUpdate } from '../../../core/records/conversationStaleness';
import { mergeKeepingClosed } from '../model/conversationMerge';
import { applyRating, parseRating } from '../model/conversationRating';
import { applyVisitorActivity } from '../model/conversationActivity';
import { isWorkbenchConversation } from '../model/conversationStatus';
import { isConversationInTab, tabOfConversation } from '../model/conversationTabs';
import type { ConversationItem } from '../model/conversationTypes';
import { normalizeConversation } from '../model/normalizeConversation';
import { updateConversation, withoutConversation } from './conversationLists';
import { applyMemos } from './prepareRecord';
import { applyClosedConversation } from './closingPath';
import { isInboxId } from './inboxIds';
import { loadTab } from './loadTab';
import { noteOnce, type NoticeKeys } from './noticeKeys';
import { removeConversation } from './removeConversation';
import { archiveConversationsLocally, switchTab } from './switchTab';
import { openConversationFromNotice, reloadConversation } from './upkeep';
import type { WorkbenchCore } from './workbenchCore';

export type FramePayload = Record<string, unknown>;

const innerOf = (payload: FramePayload): FramePayload => {
  for (const inner of [payload.data, payload.payload]) if (isRecord(inner)) return inner;
  return payload;
};

/** Queued or closed: not someone else's open conversation. */
export const isActiveElsewhere = (item: ConversationItem, agentId: string) =>
  item.status !== 'queue' && item.status !== 'closed' && item.assignedAgentId !== agentId;

export function isClosedElsewhere(incoming: ConversationItem, agentId: string, local?: ConversationItem): boolean {
  if (incoming.status !== 'closed') return false;
  if (agentId && (incoming.assignedAgentId === agentId || local?.assignedAgentId === agentId)) return false;
  return local?.status !== 'closed';
}

/** Someone else took the conversation: it leaves the lists, or is read again. */
export function dropActiveElsewhere(core: WorkbenchCore, id: string): void {
  const local = core.localCopy(id);
  if (local?.status === 'queue') {
    removeConversation(core, id);
    // The silent load applies its own result and failure.
    void loadTab(core, core.tab, { silent: true });
  } else if (local) {
    core.dismissNotices(id);
    // The reload applies its own result and failure.
    void reloadConversation(core, id, core.tab);
  }
}

export function dropClosedElsewhere(core: WorkbenchCore, id: string): void {
  core.dismissNotices(id);
  core.tabList = withoutConversation(core.tabList, id);
  core.changed();
  // The reload applies its own result and failure.
  void reloadConversation(core, id, core.tab);
}

export function upsertFromRealtime(
  core: WorkbenchCore,
  keys: NoticeKeys,
  { conversation: record, fields: payload }: ConversationEvent,
  options: { suppressNotice?: boolean } = {},
): void {
  const id = textOf(record.id);
  if (!id) return;
  if (!isWorkbenchConversation(record)) {
    removeConversation(core, id);
    return;
  }
  const activity = core.visitorActivity.get(id);
  const normalized = normalizeConversation(record, undefined, core.now());
  const item = applyMemos(core, activity ? applyVisitorActivity(normalized, activity) : normalized);
  const ownTime = textOf(record.updatedAt) || textOf(record.updated_at);
  const staleCopy = ownTime ? { ...item, updatedAt: ownTime } : item;
  const local = core.localCopy(id);
  if (isStaleConversationUpdate(local, staleCopy) || isStaleConversationUpdate(core.heldCache.find(id), staleCopy))
    return;
  const agentId = core.agentId;
  if (isActiveElsewhere(item, agentId)) return dropActiveElsewhere(core, id);
  if (isClosedElsewhere(item, agentId, local)) return dropClosedElsewhere(core, id);
  if (item.status === 'closed') {
    core.reloads.delete(id);
    applyClosedConversation(core, local?.status === 'closed' ? mergeKeepingClosed(local, item) : item);
    return;
  }
  if (core.seenClosed.has(id)) return;
  core.reloads.delete(id);
  if (local?.status === 'queue' && item.status !== 'queue') core.dismissNotices(id);
  core.heldCache.upsert(item);
  if (!options.suppressNotice) notifyNewConversation(core, keys, item, Boolean(local), payload);
  if (item.assignedAgentId && item.assignedAgentId !== agentId) core.dismissNotices(id);
  if (!isConversationInTab(record, core.tab, agentId, item, core.presenceNow)) {
    const selectedEntry = core.heldTab.find(core.selectedId);
    const sameVisitor =
      selectedEntry &&
      selectedEntry.status !== 'closed' &&
      item.visitorId &&
      selectedEntry.visitorId === item.visitorId;
    if (core.selectedId === id || sameVisitor) {
      switchTab(core, tabOfConversation(item, agentId, core.presenceNow), id);
      core.heldTab.upsert(item);
      core.setSelection(id);
    } else core.heldTab.upsert(item);
  } else {
    core.heldTab.upsert(item);
    if (!core.selectedId) core.setSelection(id);
  }
  core.changed();
}

function notifyNewConversation(
  core: WorkbenchCore,
  keys: NoticeKeys,
  item: ConversationItem,
  known: boolean,
  payload: FramePayload,
): void {
  const id = item.id ?? '';
  if (!core.deps.notices.mayRaise() || known || !id) return;
  const waiting = item.status === 'queue' || (item.status === 'active' && !item.assignedAgentId);
  if (!waiting || !noteOnce(keys.newVisitor, `new-visitor-${id}`)) return;
  core.deps.notices.notifyConversationEvent({
    conversationId: id,
    emittedAt: textOf(payload.emittedAt) || undefined,
    clientReceivedAt: textOf(payload.clientReceivedAt) || undefined,
    scope: core.scope,
    visitor: item.visitor,
    kind: item.status === 'queue' ? 'queue' : 'newVisitor',
    // The opening applies its own result and failure.
    onClick: () => void openConversationFromNotice(core, id),
  });
}

const TRANSFER_MARK_MS = 6000;

export function handleTransfer(core: WorkbenchCore, keys: NoticeKeys, event: TransferEvent): void {
  const { transfer, conversation: record, fields: payload } = event;
  const target = textOf(transfer.toAgentId) || textOf(transfer.to_agent_id);
  const source = textOf(transfer.fromAgentId) || textOf(transfer.from_agent_id);
  const valid = isWorkbenchConversation(record);
  const item = valid ? normalizeConversation(record, undefined, core.now()) : undefined;
  const agentId = core.agentId;
  const toMe = Boolean(agentId) && target === agentId && item?.assignedAgentId === agentId;
  const id = item?.id ?? '';
  if (toMe && id) {
    const marker =
      textOf(transfer.id) || textOf(payload.emittedAt) || textOf(payload.clientReceivedAt) || String(core.now());
    keys.transferMarkers.set(id, marker);
    core.deps.clock.setTimeout(() => {
      if (keys.transferMarkers.get(id) === marker) keys.transferMarkers.delete(id);
    }, TRANSFER_MARK_MS);
  }
  // Handed from this agent to a colleague: it is theirs now, and reading it again earns a refusal.
  const away =
    Boolean(agentId) && source === agentId && !toMe && item !== undefined && isActiveElsewhere(item, agentId);
  if (away && id) return removeConversation(core, id);
  upsertFromRealtime(core, keys, event, { suppressNotice: toMe });
  if (!item || !id) return;
  const concerned =
    [item.assignedAgentId, source, target].includes(agentId) ||
    core.selectedId === id ||
    (item.status === 'queue' && core.tab === 'queue');
  // The reload applies its own result and failure.
  if (concerned) void reloadConversation(core, id, tabOfConversation(item, agentId, core.presenceNow));
}

export function handleVisibilityChanged(core: WorkbenchCore, payload: FramePayload): void {
  const id = textOf(innerOf(payload).conversationId);
  if (!id) return;
  if (!core.localCopy(id) && !core.reloads.has(id)) return;
  removeConversation(core, id);
  // The silent load applies its own result and failure.
  void loadTab(core, core.tab, { silent: true });
}

export function handleArchived(core: WorkbenchCore, payload: FramePayload): void {
  const inner = innerOf(payload);
  if (!Array.isArray(inner.archivedConversationIds) || typeof inner.archivedAt !== 'string') return;
  const ids = inner.archivedConversationIds.filter((id): id is string => typeof id === 'string');
  archiveConversationsLocally(core, ids, inner.archivedAt);
}

export function handleRating(core: WorkbenchCore, payload: FramePayload): void {
  const rating = parseRating(payload);
  if (!rating) return;
  core.tabList = updateConversation(core.tabList, rating.conversationId, (entry) => applyRating(entry, rating));
  core.changed();
}

export function handleConnected(core: WorkbenchCore, connected: boolean, scheduleRefresh: () => void): void {
  if (!connected) return;
  scheduleRefresh();
  const id = core.selectedId;
  // The open conversation reloads its newest page now; every other held one on its next opening.
  core.deps.messages.markMissedWhileOffline([...core.messages.keys()].filter((held) => held !== id));
  if (!id || isInboxId(id)) return;
  // The reload never rejects; the conversation is joined again once it is read.
  void reloadConversation(core, id, core.tab).then((item) => {
    if (item && core.selectedId === id) core.deps.socket.joinConversation(id);
  });
  // The reload may be one begun before the loss, or find a load of the page under way: the
  // newest page is read once more by a request that starts after them, so what the open
  // conversation missed meanwhile is not left as a gap. The load applies its own page and failure.
  void core.deps.messages.loadNewestAfterRunning(id);
}
