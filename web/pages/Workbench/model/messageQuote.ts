import { resolveMediaUrl } from '../../../core/api/mediaUrl';
import { kindOf, kindPlaceholder } from './conversationText';
import {
  MESSAGE_TYPES,
  type ChatMessage,
  type MessageFrom,
  type MessageType,
  type QuotedMessage,
} from './messageTypes';
import { firstPresent, firstText, isRecord, read, textOf, textOrUnset } from '../../../core/records/readers';
import { wechatEmojiToText } from './wechatEmoji';

const collapseBlanks = (text: string) => text.replace(/\s+/g, ' ').trim();

/** The quote a server message carries; only an object with an id counts. */
export function readQuotedMessage(message: unknown): QuotedMessage | undefined {
  const quote = firstPresent(message, ['quotedMessage', 'quoted_message']);
  if (!isRecord(quote)) return undefined;
  const id = firstText(quote, ['id', 'messageId', 'message_id']);
  if (!id) return undefined;
  const sender = firstText(quote, ['senderType', 'sender_type']).toLowerCase();
  const from: MessageFrom = sender === 'visitor' || sender === 'system' ? sender : 'agent';
  const kind = kindOf(firstPresent(quote, ['messageType', 'message_type', 'type']));
  const type: MessageType = (MESSAGE_TYPES as readonly string[]).includes(kind) ? (kind as MessageType) : 'text';
  const status = textOf(read(quote, 'status'));
  const recalled = quote.recalled === true || status === 'recalled';
  const unavailable = recalled || quote.unavailable === true;
  const summary = recalled
    ? '原消息已撤回'
    : unavailable
      ? '原消息不可用'
      : // A summary is the quoted message's text as written: read like its content, never as markup.
        collapseBlanks(wechatEmojiToText(textOf(quote.summary))) || kindPlaceholder(type);
  const result: QuotedMessage = { id, from, type, status: textOrUnset(status), recalled, unavailable, summary };
  const senderName = firstText(quote, ['senderName', 'sender_name']);
  if (senderName) result.senderName = senderName;
  if (type === 'image') {
    const imageUrl = resolveMediaUrl(firstText(quote, ['imageUrl', 'image_url']));
    if (imageUrl) result.imageUrl = imageUrl;
  }
  return result;
}

/** The quote a reply to this message carries. */
export function quoteFromMessage(message: ChatMessage): QuotedMessage {
  const type = message.type || 'text';
  let summary: string;
  if (type === 'image' || type === 'voice' || type === 'video') summary = kindPlaceholder(type);
  else if (type === 'file') summary = collapseBlanks(`[文件] ${message.attachment?.name ?? ''}`);
  // The content is plain text already, face codes shown as emoji.
  else summary = collapseBlanks(message.content) || '消息';
  const quote: QuotedMessage = { id: message.id ?? '', from: message.from, type, summary, status: message.sendStatus };
  if (message.senderName) quote.senderName = message.senderName;
  if (type === 'image' && message.attachment?.url) quote.imageUrl = message.attachment.url;
  return quote;
}

/** The later quote, keeping the earlier one's image when the later has none. */
export function mergeQuote(a: QuotedMessage | undefined, b: QuotedMessage | undefined): QuotedMessage | undefined {
  if (!b) return a;
  if (!a || a.id !== b.id) return b;
  return { ...a, ...b, imageUrl: b.imageUrl || a.imageUrl };
}

/** Who a message is shown from. */
export function senderLabel(message: ChatMessage, visitorName: string | undefined, fallback = '客服'): string {
  if (message.from === 'visitor') return visitorName || '访客';
  if (message.from === 'system') return message.senderName || '系统消息';
  return message.senderName || fallback;
}
