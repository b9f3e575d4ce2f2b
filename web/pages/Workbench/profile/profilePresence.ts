import type { ConversationItem } from '../model/conversationTypes';
import { mergeProfilePresence } from '../../../core/visitors/visitorPresence';
import type { DodavaviProfile } from './profileTypes';

/** The profile with the newest presence of its cached copy and of its conversation. */
export function refreshProfilePresence(
  profile: DodavaviProfile,
  conversation?: ConversationItem,
  cached?: DodavaviProfile,
): DodavaviProfile {
  const sameVisitor = (visitorId: string | undefined) => Boolean(profile.visitorId) && visitorId === profile.visitorId;
  let presence = sameVisitor(cached?.visitorId)
    ? mergeProfilePresence(cached, profile)
    : mergeProfilePresence(profile, profile);
  if (conversation && sameVisitor(conversation.visitorId)) {
    presence = mergeProfilePresence(presence, {
      status: conversation.visitorStatus,
      lastSeenAt: conversation.visitorLastSeenAt,
      visitorPresenceSource: conversation.visitorPresenceSource,
      visitorPresenceUpdatedAt: conversation.visitorPresenceUpdatedAt,
    });
  }
  const next = { ...profile };
  for (const [key, value] of Object.entries(presence)) {
    if (value !== undefined && value !== '') (next as Record<string, unknown>)[key] = value;
  }
  return next;
}
