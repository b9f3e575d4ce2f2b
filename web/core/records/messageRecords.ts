import { firstPresent, firstText, keyList } from './readers';

/**
 * Every spelling of a message's sender type: the record's own fields, the message a realtime
 * frame wraps, the nested sender, and the older `from` and `role`.
 */
const SENDER_TYPE_KEYS = keyList([
  'senderType',
  'sender_type',
  'message.senderType',
  'message.sender_type',
  'sender.type',
  'sender.senderType',
  'sender.sender_type',
  'from',
  'role',
]);

const CONVERSATION_ID_KEYS = keyList(['conversationId', 'conversation_id', 'conversation.id']);

/** The conversation a message record or a "message.new" frame belongs to; "" when it does not say. */
export const messageConversationId = (record: unknown): string => firstText(record, CONVERSATION_ID_KEYS);

const SENT_AT_KEYS = keyList(['sentAt', 'sent_at', 'createdAt', 'created_at']);

/** When a message was sent, as the record gives it (a time text, mostly); undefined when it does not say. */
export const messageSentAt = (record: unknown): unknown => firstPresent(record, SENT_AT_KEYS);

/** Who wrote a message record or a "message.new" frame ("visitor", "agent", "system"…), lower-cased; "" when it does not say. */
export const messageSenderType = (record: unknown): string => firstText(record, SENDER_TYPE_KEYS).toLowerCase();

/** System kinds an agent's tools send in the agent's name: shown as the agent's own messages when the record names the agent. */
export const AGENT_SHOWN_KINDS: ReadonlySet<string> = new Set([
  'agent_timeout',
  'quick_action_reply',
  'rating_invite',
  'rating_thank_you',
  'conversation_closed',
  'welcome',
  'enter_page',
]);

/** What a rating invitation says when the server sent it without text. */
export const RATING_INVITE_CONTENT = '客服邀请您对本次服务进行评价。';
