import { applyVisitorIdentity } from '../../../core/identity/visitorIdentity';
import { keepUnchanged } from '../../../core/records/keepUnchanged';
import type { ConversationItem } from '../model/conversationTypes';
import { mergeVisitorDisplayName } from '../../../core/identity/visitorNames';
import { mergeVisitorPresence } from '../../../core/visitors/visitorPresence';
import { mergeVisitorPresentation } from '../../../core/visitors/visitorPresentation';
import type { DodavaviProfile } from './profileTypes';

/**
 * A row of the visitor with the profile's name, avatar, page and identity; presence and
 * presentation only when the profile is of the row's own visitor. An unchanged row is kept as is.
 */
export function conversationWithProfile(row: ConversationItem, profile: DodavaviProfile): ConversationItem {
  let next: ConversationItem = {
    ...row,
    visitor: mergeVisitorDisplayName(row.visitor, profile.name) || row.visitor,
    visitorAvatarUrl: profile.avatarUrl || row.visitorAvatarUrl,
    visitorCurrentPage: profile.currentPage || row.visitorCurrentPage,
  };
  if (profile.visitorId && row.visitorId === profile.visitorId) {
    const presentation = mergeVisitorPresentation(row.visitorPresentation, profile.visitorPresentation);
    if (presentation) next.visitorPresentation = presentation;
    const presence = mergeVisitorPresence(row, {
      visitorStatus: profile.status,
      visitorLastSeenAt: profile.lastSeenAt,
      visitorPresenceSource: profile.visitorPresenceSource,
      visitorPresenceUpdatedAt: profile.visitorPresenceUpdatedAt,
    });
    next = { ...next, ...Object.fromEntries(Object.entries(presence).filter(([, value]) => value !== undefined)) };
  }
  next = applyVisitorIdentity(next, row, profile);
  return keepUnchanged(row, next);
}
