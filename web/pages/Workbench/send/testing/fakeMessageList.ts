import type { ChatMessage } from '../../model/messageTypes';
import { heldMessageLists } from '../heldMessageLists';
import type { ConversationRowPort, MessageListPort } from '../sendPort';

/** The message lists in a plain map, with the rows' last-message lines beside them. */
export class FakeMessageList implements ConversationRowPort {
  readonly lists = new Map<string, readonly ChatMessage[]>();
  readonly rows = new Map<string, string>();
  readonly port: MessageListPort = heldMessageLists({
    get: (id) => this.lists.get(id) ?? [],
    set: (id, list) => this.lists.set(id, list),
  });

  messages(conversationId: string): readonly ChatMessage[] {
    return this.port.messages(conversationId);
  }

  mergeMessages(conversationId: string, messages: readonly ChatMessage[]): void {
    this.port.mergeMessages(conversationId, messages);
  }

  setRowLastMessage(conversationId: string, content: string): void {
    this.rows.set(conversationId, content);
  }

  /** What the thread shows: one line per message. */
  shown(conversationId: string): string[] {
    return this.messages(conversationId).map((message) => `${message.content}|${message.sendStatus ?? 'sent'}`);
  }
}
