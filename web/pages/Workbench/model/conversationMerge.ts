import { applyVisitorIdentity } from '../../../core/identity/visitorIdentity';
import type { ConversationItem } from './conversationTypes';
import { filledOr, overlay, textOf } from './recordFields';
import { millisOf, nanosOf } from './times';
import { applyNewerVisitorFlag } from './visitorFlags';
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

/** Presence, flag and identity each follow their own newer time. */
function withNewerVisitorFacts(merged: ConversationItem, cached: ConversationItem, incoming: ConversationItem) {
  const presence = mergeVisitorPresence(presenceOf(cached), presenceOf(incoming));
  const withPresence: ConversationItem = {
    ...merged,
    visitorStatus: presence.visitorStatus ?? '',
    visitorLastSeenAt: presence.visitorLastSeenAt,
    visitorPresenceSource: presence.visitorPresenceSource,
    visitorPresenceUpdatedAt: presence.visitorPresenceUpdatedAt,
  };
  return applyVisitorIdentity(applyNewerVisitorFlag(cached, withPresence), incoming, cached);
}

/** A conversation seen closed never turns open again, and carries no unread count. */
function keepClosed(merged: ConversationItem, cached: ConversationItem): ConversationItem {
  if (!isClosed(cached) || isClosed(merged)) return merged;
  return { ...merged, status: 'closed', unread: 0, closedAt: merged.closedAt || cached.closedAt };
}

const OR_FIELDS = [
  'visitorId',
  'dodavaviId',
  'assignedGroupId',
  'visitorAvatarUrl',
  'lastMessage',
  'closedAt',
  'visitorCurrentPage',
  'ratingId',
  'ratingCreatedAt',
  'ratingInvitedAt',
] as const;
const NULLISH_FIELDS = [
  'avatarChannel',
  'channelAccountId',
  'channelAccountName',
  'ratingScore',
  'ratingComment',
  'ratingInvited',
] as const;

type Writable = Record<string, unknown>;

/** A newer copy of a held conversation (upserts, realtime frames). */
export function mergeConversation(cached: ConversationItem, incoming: ConversationItem): ConversationItem {
  const merged: ConversationItem = { ...incoming };
  const fields = merged as unknown as Writable;
  for (const key of OR_FIELDS) fields[key] = filledOr(incoming[key], cached[key]);
  for (const key of NULLISH_FIELDS) fields[key] = incoming[key] ?? cached[key];
  // A queued copy has no agent, and says so even when it leaves the field out.
  merged.assignedAgentId =
    incoming.status === 'queue' ? incoming.assignedAgentId : filledOr(incoming.assignedAgentId, cached.assignedAgentId);
  merged.visitor = mergeVisitorDisplayName(cached.visitor, incoming.visitor);
  merged.visitorPresentation = mergeVisitorPresentation(cached.visitorPresentation, incoming.visitorPresentation);
  merged.source = incoming.source === '在线接入' && cached.source ? cached.source : incoming.source;
  merged.workbenchArchivedAt = filledOr(cached.workbenchArchivedAt, incoming.workbenchArchivedAt);
  merged.workbenchActivityAt =
    incoming.workbenchActivityAt && millisOf(incoming.workbenchActivityAt) >= millisOf(cached.workbenchActivityAt)
      ? incoming.workbenchActivityAt
      : cached.workbenchActivityAt;
  merged.tags = incoming.tags ?? cached.tags;
  const incomingHasNotes = incoming.internalNotes !== undefined || incoming.noteTimeline !== undefined;
  merged.internalNotes = incoming.internalNotes !== undefined ? incoming.internalNotes : cached.internalNotes;
  merged.noteTimeline = incoming.noteTimeline ?? cached.noteTimeline;
  merged.notes = incomingHasNotes ? incoming.notes : filledOr(incoming.notes, cached.notes);
  const incomingCapabilities = incoming.messageCapabilities;
  merged.messageCapabilities =
    incomingCapabilities && Object.keys(incomingCapabilities).length > 0
      ? { ...cached.messageCapabilities, ...incomingCapabilities }
      : cached.messageCapabilities;
  return withNewerVisitorFacts(keepClosed(merged, cached), cached, incoming);
}

/** Replaces the entry of the item's id in place, or puts a new item first. */
export function upsertConversation(
  list: readonly ConversationItem[],
  item: ConversationItem,
): readonly ConversationItem[] {
  if (!item.id) return list;
  const index = list.findIndex((entry) => entry.id === item.id);
  if (index < 0) return [item, ...list];
  const next = list.slice();
  next[index] = mergeConversation(list[index] as ConversationItem, item);
  return next;
}

/** Like `upsertConversation`, then moves the result to the front. */
export function upsertConversationFirst(
  list: readonly ConversationItem[],
  item: ConversationItem,
): readonly ConversationItem[] {
  if (!item.id) return list;
  const index = list.findIndex((entry) => entry.id === item.id);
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
  return withNewerVisitorFacts(keepClosed(merged, cached), cached, fresh);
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
