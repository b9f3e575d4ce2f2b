import { applyVisitorIdentity } from '../../../core/identity/visitorIdentity';
import type { ConversationItem } from './conversationTypes';
import { filledOr, overlay } from '../../../core/records/recordMerge';
import { millisOf } from './times';
import { newerVisitorFlag, readItemFlag } from '../../../core/visitors/visitorFlags';
import { mergeVisitorDisplayName } from '../../../core/identity/visitorNames';
import { settleItemPresence } from '../../../core/visitors/visitorPresence';
import { mergeVisitorPresentation } from '../../../core/visitors/visitorPresentation';

const isClosed = (item: ConversationItem) => item.status === 'closed';

/**
 * Settles, on a merged copy made here, what follows its own time or never goes back: presence,
 * flag and identity each take the newer side, and a conversation seen closed stays closed.
 */
function settle(merged: ConversationItem, cached: ConversationItem, incoming: ConversationItem): ConversationItem {
  settleItemPresence(merged, cached, incoming);
  const flag = newerVisitorFlag(readItemFlag(cached), readItemFlag(merged));
  if (flag) {
    merged.visitorFlagColor = flag.color;
    merged.visitorFlagUpdatedAt = flag.updatedAt;
  }
  if (isClosed(cached) && !isClosed(merged)) {
    // A conversation seen closed never turns open again, and carries no unread count.
    merged.status = 'closed';
    merged.unread = 0;
    merged.closedAt = merged.closedAt || cached.closedAt;
  }
  return applyVisitorIdentity(merged, incoming, cached);
}

/** A newer copy of a held conversation (upserts, realtime frames). */
export function mergeConversation(cached: ConversationItem, incoming: ConversationItem): ConversationItem {
  const merged: ConversationItem = {
    ...incoming,
    visitorId: filledOr(incoming.visitorId, cached.visitorId),
    dodavaviId: filledOr(incoming.dodavaviId, cached.dodavaviId),
    assignedGroupId: filledOr(incoming.assignedGroupId, cached.assignedGroupId),
    visitorAvatarUrl: filledOr(incoming.visitorAvatarUrl, cached.visitorAvatarUrl),
    lastMessage: filledOr(incoming.lastMessage, cached.lastMessage),
    closedAt: filledOr(incoming.closedAt, cached.closedAt),
    visitorCurrentPage: filledOr(incoming.visitorCurrentPage, cached.visitorCurrentPage),
    ratingId: filledOr(incoming.ratingId, cached.ratingId),
    ratingCreatedAt: filledOr(incoming.ratingCreatedAt, cached.ratingCreatedAt),
    ratingInvitedAt: filledOr(incoming.ratingInvitedAt, cached.ratingInvitedAt),
    // A queued copy has no agent, and says so even when it leaves the field out.
    assignedAgentId:
      incoming.status === 'queue'
        ? incoming.assignedAgentId
        : filledOr(incoming.assignedAgentId, cached.assignedAgentId),
    avatarChannel: incoming.avatarChannel ?? cached.avatarChannel,
    channelAccountId: incoming.channelAccountId ?? cached.channelAccountId,
    channelAccountName: incoming.channelAccountName ?? cached.channelAccountName,
    ratingScore: incoming.ratingScore ?? cached.ratingScore,
    ratingComment: incoming.ratingComment ?? cached.ratingComment,
    ratingInvited: incoming.ratingInvited ?? cached.ratingInvited,
    visitor: mergeVisitorDisplayName(cached.visitor, incoming.visitor),
    visitorPresentation: mergeVisitorPresentation(cached.visitorPresentation, incoming.visitorPresentation),
    source: incoming.source === '在线接入' && cached.source ? cached.source : incoming.source,
    workbenchArchivedAt: filledOr(cached.workbenchArchivedAt, incoming.workbenchArchivedAt),
    workbenchActivityAt:
      incoming.workbenchActivityAt && millisOf(incoming.workbenchActivityAt) >= millisOf(cached.workbenchActivityAt)
        ? incoming.workbenchActivityAt
        : cached.workbenchActivityAt,
    tags: incoming.tags ?? cached.tags,
    internalNotes: incoming.internalNotes !== undefined ? incoming.internalNotes : cached.internalNotes,
    noteTimeline: incoming.noteTimeline ?? cached.noteTimeline,
    notes:
      incoming.internalNotes !== undefined || incoming.noteTimeline !== undefined
        ? incoming.notes
        : filledOr(incoming.notes, cached.notes),
    messageCapabilities:
      incoming.messageCapabilities && Object.keys(incoming.messageCapabilities).length > 0
        ? { ...cached.messageCapabilities, ...incoming.messageCapabilities }
        : cached.messageCapabilities,
  };
  return settle(merged, cached, incoming);
}

/**
 * The position of each id in a list: `positions` holds a number per id, from which the list's
 * own `shift` gives the index. Lists are values that are never changed once made, so an index
 * is handed on to the list an upsert makes: as it is when an entry is replaced in place, with
 * the new id and the shift moved by one when a new entry is put first. An index holds every id
 * of its lists (and may hold more, when two lists grew from one); each position found is
 * checked against the entry there.
 */
interface ListIndex {
  positions: Map<string, number>;
  shift: number;
}

const indexByList = new WeakMap<readonly ConversationItem[], ListIndex>();

function indexOf(list: readonly ConversationItem[]): ListIndex {
  let index = indexByList.get(list);
  if (!index) {
    index = { positions: new Map(), shift: 0 };
    for (let position = 0; position < list.length; position += 1) {
      const id = list[position]?.id;
      if (id && !index.positions.has(id)) index.positions.set(id, position);
    }
    indexByList.set(list, index);
  }
  return index;
}

function indexOfId(list: readonly ConversationItem[], id: string): number {
  const { positions, shift } = indexOf(list);
  const stored = positions.get(id);
  if (stored !== undefined && list[stored + shift]?.id === id) return stored + shift;
  // A miss is sure when the index holds the list's ids and no other; otherwise a scan decides.
  return stored === undefined && positions.size === list.length ? -1 : list.findIndex((entry) => entry.id === id);
}

/** Replaces the entry of the item's id in place, or puts a new item first. */
export function upsertConversation(
  list: readonly ConversationItem[],
  item: ConversationItem,
): readonly ConversationItem[] {
  if (!item.id) return list;
  const index = indexOfId(list, item.id);
  const listIndex = indexOf(list);
  if (index < 0) {
    const next = [item, ...list];
    // The index holds every id of the list; when it holds no other, it can take the new one.
    if (listIndex.positions.size === list.length) {
      const shift = listIndex.shift + 1;
      listIndex.positions.set(item.id, -shift);
      indexByList.set(next, { positions: listIndex.positions, shift });
    }
    return next;
  }
  const next = list.slice();
  next[index] = mergeConversation(list[index] as ConversationItem, item);
  indexByList.set(next, listIndex);
  return next;
}

/** Like `upsertConversation`, then moves the result to the front. */
export function upsertConversationFirst(
  list: readonly ConversationItem[],
  item: ConversationItem,
): readonly ConversationItem[] {
  if (!item.id) return list;
  const index = indexOfId(list, item.id);
  if (index < 0) return [item, ...list];
  const merged = mergeConversation(list[index] as ConversationItem, item);
  return [merged, ...list.slice(0, index), ...list.slice(index + 1)];
}

/** A fresh server copy of a held conversation; only the visitor facts follow their own times. */
export function mergeServerConversation(cached: ConversationItem, fresh: ConversationItem): ConversationItem {
  const merged: ConversationItem = {
    ...fresh,
    channelAccountId: fresh.channelAccountId ?? cached.channelAccountId,
    channelAccountName: fresh.channelAccountName ?? cached.channelAccountName,
    workbenchArchivedAt: filledOr(cached.workbenchArchivedAt, fresh.workbenchArchivedAt),
    visitorPresentation: mergeVisitorPresentation(cached.visitorPresentation, fresh.visitorPresentation),
  };
  return settle(merged, cached, fresh);
}

/** Merges two copies of which either may be a locally closed one; closed wins. */
export function mergeKeepingClosed(base: ConversationItem, other: ConversationItem): ConversationItem {
  const combined = overlay(base, other);
  combined.status = isClosed(base) && !isClosed(other) ? 'closed' : other.status;
  combined.unread = isClosed(base) || isClosed(other) ? 0 : other.unread;
  if (isClosed(base) && millisOf(base.updatedAt) > millisOf(other.updatedAt)) {
    combined.lastMessage = base.lastMessage;
    combined.time = base.time;
    combined.updatedAt = base.updatedAt;
  }
  combined.visitor = mergeVisitorDisplayName(base.visitor, other.visitor);
  combined.tags = other.tags ?? base.tags;
  combined.internalNotes = filledOr(other.internalNotes, base.internalNotes);
  combined.notes = filledOr(other.notes, base.notes);
  return mergeServerConversation(base, combined);
}

export function markConversationClosed(item: ConversationItem, now: number = Date.now()): ConversationItem {
  const at = new Date(now).toISOString();
  return { ...item, status: 'closed', closedAt: item.closedAt || at, unread: 0, updatedAt: at };
}
