import { messageSenderType } from '../../../core/records/messageRecords';
import type { ChatMessage } from '../model/messageTypes';
import { firstText, read } from '../../../core/records/readers';

const EVENT_TEXTS = ['templatesendjobfinish', '微信公众账号访客事件', '微信小程序访客事件'];
const NOT_CHAT_KINDS = new Set([
  'agent_timeout',
  'conversation_closed',
  'enter_page',
  'event',
  'quick_action_reply',
  'rating_invite',
  'rating_thank_you',
  'subscribe',
  'system',
  'system_message',
  'template_send_job_finish',
  'templatesendjobfinish',
  'unsubscribe',
  'welcome',
]);
const KIND_KEYS = ['messageType', 'message_type', 'type', 'event', 'eventName', 'event_name'];

/** A message the visitor wrote: only these raise the unread count and a notice. */
export function isVisitorChatMessage(record: unknown, message: ChatMessage): boolean {
  if (message.from !== 'visitor') return false;
  const sender = messageSenderType(record);
  if (sender && sender !== 'visitor') return false;
  const rawContent = read(record, 'content');
  const content = (typeof rawContent === 'string' ? rawContent : message.content).toLowerCase().replace(/\s+/g, '');
  if (EVENT_TEXTS.some((text) => content.includes(text))) return false;
  const kind = (firstText(record, KIND_KEYS) || message.type).toLowerCase();
  return !kind || (!NOT_CHAT_KINDS.has(kind) && !kind.startsWith('system_'));
}
