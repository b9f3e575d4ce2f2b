import { useRef } from 'react';
import { keepUnchanged } from '../../../core/records/keepUnchanged';
import type { ConversationItem } from './conversationTypes';

/** The list's figures of a conversation: its read marks, preview, activity times and tags. */
export const LIST_FIGURES = [
  'lastMessage',
  'unread',
  'time',
  'updatedAt',
  'workbenchActivityAt',
  'lastVisitorMessageAt',
  'lastAgentReplyAt',
  'tags',
];

/** The visitor's presence, polled every 15 s. */
export const VISITOR_PRESENCE = [
  'visitorStatus',
  'visitorLastSeenAt',
  'visitorPresenceSource',
  'visitorPresenceUpdatedAt',
  'visitorCurrentPage',
];

/**
 * The conversation as a part that does not show the `unshown` fields draws it: the one it drew
 * while only those moved (a presence poll, a read mark, a new message's preview), so that the part
 * is not drawn again for them.
 */
export function useShownConversation<T extends ConversationItem | undefined>(conversation: T, unshown: string[]): T {
  const drawn = useRef(conversation);
  drawn.current =
    drawn.current && conversation
      ? (keepUnchanged<ConversationItem>(drawn.current, conversation, unshown) as T)
      : conversation;
  return drawn.current;
}
