import type { VisitorIdentity } from '../../../core/identity/visitorIdentity';
import type { MessageDelivery } from './messageDelivery';

export type MessageType = 'text' | 'image' | 'voice' | 'video' | 'file' | 'system' | 'rating_invite';
export type MessageFrom = 'visitor' | 'system' | 'agent';

export const MESSAGE_TYPES: readonly MessageType[] = [
  'text',
  'image',
  'voice',
  'video',
  'file',
  'system',
  'rating_invite',
];

export interface ChatAttachment {
  id?: string;
  name: string;
  /** Shown as it is: "12 KB", or the server's own text. */
  size: string;
  url?: string;
  type: 'image' | 'video' | 'voice' | 'file';
  mimeType?: string;
  extension?: string;
}

export interface QuotedMessage {
  id: string;
  from: MessageFrom;
  senderName?: string;
  type: MessageType;
  imageUrl?: string;
  status?: string;
  recalled?: boolean;
  unavailable?: boolean;
  summary: string;
}

/** The older channel delivery form some servers still send beside the delivery record. */
export interface LegacyChannelDelivery {
  status?: 'pending' | 'processing' | 'sent' | 'delivered' | 'failed';
  error: string;
  attempted: boolean;
  deliveryCertainty?: string;
  deliveryVersion: number;
  errorCode?: string;
  retryable?: boolean;
  nextRetryAt?: string;
  limitText?: string;
}

/** The workbench's own form of a message. */
export interface ChatMessage extends Partial<VisitorIdentity> {
  id?: string;
  conversationId?: string;
  clientMessageId?: string;
  senderId?: string;
  senderType?: string;
  from: MessageFrom;
  content: string;
  /** Sanitised HTML, only when it holds markup; set on the workbench's own messages. */
  contentHtml?: string;
  /** The server's HTML as it came: never shown as it is, `messageHtml` gives it sanitised. */
  unsanitizedHtml?: string;
  welcomeFormatting: boolean;
  time: string;
  /** Kept as the server wrote it: its sub-millisecond digits decide the order. */
  timestamp?: string;
  senderName?: string;
  senderAvatarUrl?: string;
  type: MessageType;
  /** Also "queued", "sending", "sent" and "unknown" on the send pipeline's own messages. */
  sendStatus?: string;
  sendError?: string;
  delivery?: MessageDelivery;
  deliveryVersion?: number;
  channelDelivery?: LegacyChannelDelivery;
  quotedMessage?: QuotedMessage;
  batchPartIndex?: number;
  attachment?: ChatAttachment;
  /** Local echoes only: the per-conversation send counter. */
  clientOrder?: number;
  /** Local echoes only: the local send time. */
  sortTimestamp?: string;
  /** A row the workbench made itself (echo, system line, invitation); the server never stored it. */
  localRow?: true;
  /** Set by the visitor identity with the name shown. */
  displayName?: string;
}

export interface SendBatchSummary {
  baseClientMessageId: string;
  messages: ChatMessage[];
  requiredDeliveredMessageIds: string[];
  expectedTotal: number;
  completed: boolean;
  accepted: boolean;
  final: boolean;
  successful: boolean;
  failedMessages: ChatMessage[];
  pendingMessages: ChatMessage[];
}
