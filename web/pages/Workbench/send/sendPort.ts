import type { ChatMessage } from '../model/messageTypes';

/** Names one send: its local row and the client id the server matches. */
export interface SendIds {
  localId: string;
  clientMessageId: string;
}

/**
 * What the send pipeline needs of the held message lists. The message view's store implements
 * it; every change goes through the message model's merge, so the lists stay in display order.
 */
export interface MessageListPort {
  /** The conversation's held messages in display order. */
  messages(conversationId: string): readonly ChatMessage[];
  /** Shows a new local echo. */
  insertEcho(conversationId: string, echo: ChatMessage): void;
  /** Changes the message with the send's local id or client id; false when none is held. */
  updateMessage(conversationId: string, ids: SendIds, patch: Partial<ChatMessage>): boolean;
  /** Drops every message with one of the ids or the client id, then merges the messages in. */
  replaceMessages(conversationId: string, ids: SendIds, messages: readonly ChatMessage[]): void;
  /** Merges messages read back from the server. */
  mergeMessages(conversationId: string, messages: readonly ChatMessage[]): void;
  /** Drops every message whose id is one of ids or whose client id is clientMessageId. */
  removeMessages(conversationId: string, ids: readonly string[], clientMessageId?: string): void;
}

/** The conversation row's last-message line after a send. */
export interface ConversationRowPort {
  /** `text` is plain text, shown as it is (`sentRowText`). */
  setRowLastMessage(conversationId: string, text: string, time?: string, timestamp?: string): void;
}
