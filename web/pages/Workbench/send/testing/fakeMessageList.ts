import { mergeMessageIntoList } from '../../model/messageMerge';
import type { ChatMessage } from '../../model/messageTypes';
import type { ConversationRowPort, MessageListPort, SendIds } from '../sendPort';

const matches = (message: ChatMessage, ids: SendIds) =>
  message.id === ids.localId || (Boolean(ids.clientMessageId) && message.clientMessageId === ids.clientMessageId);

/** The message lists as plain arrays, merged by the message model's rules. */
export class FakeMessageList implements MessageListPort, ConversationRowPort {
  readonly lists = new Map<string, ChatMessage[]>();
  readonly rows = new Map<string, string>();

  messages(conversationId: string): readonly ChatMessage[] {
    return this.lists.get(conversationId) ?? [];
  }

  private merge(conversationId: string, messages: readonly ChatMessage[], base = this.messages(conversationId)) {
    this.lists.set(
      conversationId,
      messages.reduce<ChatMessage[]>((list, message) => mergeMessageIntoList(list, message), [...base]),
    );
  }

  insertEcho(conversationId: string, echo: ChatMessage): void {
    this.merge(conversationId, [echo]);
  }

  updateMessage(conversationId: string, ids: SendIds, patch: Partial<ChatMessage>): boolean {
    const list = this.messages(conversationId);
    const index = list.findIndex((message) => matches(message, ids));
    if (index < 0) return false;
    const next = [...list];
    next[index] = { ...(list[index] as ChatMessage), ...patch };
    this.lists.set(conversationId, next);
    return true;
  }

  replaceMessages(conversationId: string, ids: SendIds, messages: readonly ChatMessage[]): void {
    const kept = this.messages(conversationId).filter((message) => !matches(message, ids));
    this.merge(conversationId, messages, kept);
  }

  mergeMessages(conversationId: string, messages: readonly ChatMessage[]): void {
    this.merge(conversationId, messages);
  }

  removeMessages(conversationId: string, ids: readonly string[], clientMessageId?: string): void {
    const kept = this.messages(conversationId).filter(
      (message) =>
        !(message.id && ids.includes(message.id)) && !(clientMessageId && message.clientMessageId === clientMessageId),
    );
    this.lists.set(conversationId, kept);
  }

  setRowLastMessage(conversationId: string, content: string): void {
    this.rows.set(conversationId, content);
  }

  /** What the thread shows: one line per message. */
  shown(conversationId: string): string[] {
    return this.messages(conversationId).map((message) => `${message.content}|${message.sendStatus ?? 'sent'}`);
  }
}
