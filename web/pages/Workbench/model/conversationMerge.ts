import { applyVisitorIdentity } from '../../../core/identity/visitorIdentity';
import type { ConversationItem } from './conversationTypes';
import { filledOr, overlay, textOf } from './recordFields';
import { millisOf, nanosOf } from './times';
import { newerVisitorFlag, readVisitorFlag } from './visitorFlags';
import { mergeVisitorDisplayName } from './visitorNames';
import { mergeVisitorPresence } from './visitorPresence';
import { mergeVisitorPresentation } from './visitorPresentation';

const isClosed = (item: ConversationItem) => item.status === 'closed';

/** The presence fields only: a conversation's own status is no visitor status. */
const presenceOf = (item: ConversationItem) => ({
  visitorStatus: item.visitorStatus,
  visitorLastSeenAt: item.visitorLastSeenAt,
  visitorPresenceSource: item.visitorPresenceSource,
  visitorPresenceUpdatedAt: item.visitorPresenceUpdatedAt,
});

/**
 * Settles, on a merged copy made here, what follows its own time or never goes back: presence,
 * flag and identity each take the newer side, and a conversation seen closed stays closed.
 */
function settle(merged: ConversationItem, cached: ConversationItem, incoming: ConversationItem): ConversationItem {
  const presence = mergeVisitorPresence(presenceOf(cached), presenceOf(incoming));
  merged.visitorStatus = presence.visitorStatus ?? '';
  merged.visitorLastSeenAt = presence.visitorLastSeenAt;
  merged.visitorPresenceSource = presence.visitorPresenceSource;
  merged.visitorPresenceUpdatedAt = presence.visitorPresenceUpdatedAt;
  const flag = newerVisitorFlag(readVisitorFlag(cached), readVisitorFlag(merged));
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
 * The position of each id in a list. Lists are values that are never changed once made, so an
 * index is kept per list and handed on when an upsert replaces an entry in place; a list that
 * was changed anyway is caught by the check of the entry found and scanned instead.
 */
const positionsByList = new WeakMap<readonly ConversationItem[], Map<string, number>>();

function positionsOf(list: readonly ConversationItem[]): Map<string, number> {
  let positions = positionsByList.get(list);
  if (!positions) {
    positions = new Map();
    for (let index = 0; index < list.length; index += 1) {
      const id = list[index]?.id;
      if (id && !positions.has(id)) positions.set(id, index);
    }
    positionsByList.set(list, positions);
  }
  return positions;
}

function indexOfId(list: readonly ConversationItem[], id: string): { index: number; indexed: boolean } {
  const index = positionsOf(list).get(id);
  if (index !== undefined && list[index]?.id === id) return { index, indexed: true };
  return { index: list.findIndex((entry) => entry.id === id), indexed: false };
}

/** Replaces the entry of the item's id in place, or puts a new item first. */
export function upsertConversation(
  list: readonly ConversationItem[],
  item: ConversationItem,
): readonly ConversationItem[] {
  if (!item.id) return list;
  const { index, indexed } = indexOfId(list, item.id);
  if (index < 0) return [item, ...list];
  const next = list.slice();
  next[index] = mergeConversation(list[index] as ConversationItem, item);
  if (indexed) positionsByList.set(next, positionsOf(list));
  return next;
}

/** Like `upsertConversation`, then moves the result to the front. */
export function upsertConversationFirst(
  list: readonly ConversationItem[],
  item: ConversationItem,
): readonly ConversationItem[] {
  if (!item.id) return list;
  const { index } = indexOfId(list, item.id);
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

export interface StaleCheckCopy {
  id?: unknown;
  status?: unknown;
  updatedAt?: unknown;
  updated_at?: unknown;
}

const statusText = (copy: StaleCheckCopy) => textOf(copy.status).toLowerCase();
const updatedNanos = (copy: StaleCheckCopy) => nanosOf(copy.updatedAt) || nanosOf(copy.updated_at);

/** True when the incoming copy must not replace the cached one (compared to the nanosecond). */
export function isStaleConversationUpdate(cached: StaleCheckCopy | undefined, incoming: StaleCheckCopy): boolean {
  const id = textOf(cached?.id);
  if (!cached || !id || id !== textOf(incoming.id)) return false;
  const next = statusText(incoming);
  if (!next) return false;
  const held = statusText(cached);
  if (held === 'closed' && next !== 'closed') return true;
  if (next === 'queue' && held === 'active') {
    // A queue state replaces an active one only when strictly newer.
    const heldAt = updatedNanos(cached);
    if (heldAt === 0n || heldAt >= updatedNanos(incoming)) return true;
  }
  if (next === 'closed') return false;
  return updatedNanos(cached) > updatedNanos(incoming);
}
