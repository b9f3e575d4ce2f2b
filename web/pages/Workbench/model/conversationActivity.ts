import { messagePlainText } from '../../../core/records/messageContent';
import { messageSentAt } from '../../../core/records/messageRecords';
import { formatTimeHm } from '../../../core/text/time';
import type { ConversationItem, VisitorActivity } from './conversationTypes';
import { firstPresent, firstText, read } from '../../../core/records/readers';
import { isoTimeOrUnset, millisOf } from './times';
import { hasTrustedPresence, isBlockedStatus, mergeVisitorPresence } from '../../../core/visitors/visitorPresence';
import { wechatEmojiToText } from './wechatEmoji';

export type ActivityPatch = Partial<Pick<ConversationItem, 'lastAgentReplyAt' | 'lastVisitorMessageAt'>>;

/** The exchange time a message moves forward: the agent's last reply or the visitor's last message. */
export function messageActivityPatch(conversation: ConversationItem, message: unknown): ActivityPatch {
  const sender = firstText(message, ['senderType', 'sender_type']).toLowerCase();
  const field = sender === 'agent' ? 'lastAgentReplyAt' : sender === 'visitor' ? 'lastVisitorMessageAt' : undefined;
  if (!field) return {};
  const time = messageSentAt(message);
  if (typeof time !== 'string' || !time.trim()) return {};
  return millisOf(time) > millisOf(conversation[field]) ? { [field]: time.trim() } : {};
}

/** The conversation after one of its messages: exchange times, activity time and presence. */
export function applyMessageActivity(conversation: ConversationItem, message: unknown): ConversationItem {
  const updated: ConversationItem = { ...conversation, ...messageActivityPatch(conversation, message) };
  const activityAt = firstPresent(message, ['workbenchActivityAt', 'workbench_activity_at']);
  if (isoTimeOrUnset(activityAt) && millisOf(activityAt) >= millisOf(conversation.workbenchActivityAt)) {
    updated.workbenchActivityAt = isoTimeOrUnset(activityAt);
  }
  const presence = mergeVisitorPresence(
    {
      visitorStatus: conversation.visitorStatus,
      visitorLastSeenAt: conversation.visitorLastSeenAt,
      visitorPresenceSource: conversation.visitorPresenceSource,
      visitorPresenceUpdatedAt: conversation.visitorPresenceUpdatedAt,
    },
    {
      visitorStatus: firstText(message, ['visitorStatus', 'visitor_status']).toLowerCase(),
      visitorLastSeenAt: firstText(message, ['visitorLastSeenAt', 'visitor_last_seen_at']),
      visitorPresenceSource: read(message, 'visitorPresenceSource'),
      visitorPresenceUpdatedAt: read(message, 'visitorPresenceUpdatedAt'),
    },
  );
  return {
    ...updated,
    visitorStatus: presence.visitorStatus ?? '',
    visitorLastSeenAt: presence.visitorLastSeenAt,
    visitorPresenceSource: presence.visitorPresenceSource,
    visitorPresenceUpdatedAt: presence.visitorPresenceUpdatedAt,
  };
}

export interface ActivityMessage {
  timestamp?: string;
  content?: string;
  time?: string;
}

/** What a visitor's message says about the visitor's last activity. */
export function visitorActivityFromMessage(
  raw: unknown,
  message: ActivityMessage,
  now: number = Date.now(),
): VisitorActivity {
  const at =
    firstText(raw, ['sentAt', 'sent_at', 'createdAt', 'created_at', 'updatedAt', 'updated_at']) ||
    message.timestamp ||
    new Date(now).toISOString();
  const content = wechatEmojiToText(messagePlainText(raw).trim()) || message.content || '';
  return { at, content, time: formatTimeHm(at) || message.time || '刚刚' };
}

/** The conversation after a visitor's activity: its row text, times and presence move forward. */
export function applyVisitorActivity(conversation: ConversationItem, activity: VisitorActivity): ConversationItem {
  if (!activity.at) return conversation;
  const at = millisOf(activity.at);
  const iso = isoTimeOrUnset(activity.at);
  const notOlder = (field: string | undefined) => at >= millisOf(field);
  const next: ConversationItem = { ...conversation };
  if (at >= Math.max(millisOf(conversation.lastVisitorMessageAt), millisOf(conversation.lastAgentReplyAt))) {
    if (activity.content) next.lastMessage = activity.content;
    next.time = activity.time;
  }
  if (notOlder(conversation.updatedAt)) next.updatedAt = activity.at;
  if (notOlder(conversation.workbenchActivityAt)) next.workbenchActivityAt = iso;
  if (notOlder(conversation.lastVisitorMessageAt)) next.lastVisitorMessageAt = activity.at;
  if (notOlder(conversation.visitorLastSeenAt)) next.visitorLastSeenAt = iso;
  const trusted = hasTrustedPresence(conversation);
  if (notOlder(conversation.visitorLastSeenAt) && (!trusted || at > millisOf(conversation.visitorPresenceUpdatedAt))) {
    if (!isBlockedStatus(conversation.visitorStatus)) next.visitorStatus = 'chatting';
    if (trusted) next.visitorPresenceUpdatedAt = activity.at;
  }
  return next;
}
