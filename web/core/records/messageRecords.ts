import { firstText, keyList } from './readers';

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

/** Who wrote a message record or a "message.new" frame ("visitor", "agent", "system"…), lower-cased; "" when it does not say. */
export const messageSenderType = (record: unknown): string => firstText(record, SENDER_TYPE_KEYS).toLowerCase();
