import { mergeMessageIntoList } from '../model/messageMerge';
import type { ChatMessage } from '../model/messageTypes';
import type { MessageListPort, SendIds } from './sendPort';

/** Where the lists live: read one, write one (the writer publishes). */
export interface MessageListHost {
  get(conversationId: string): readonly ChatMessage[];
  set(conversationId: string, list: readonly ChatMessage[]): void;
}

const matches = (message: ChatMessage, ids: SendIds) =>
  message.id === ids.localId || (Boolean(ids.clientMessageId) && message.clientMessageId === ids.clientMessageId);

const mergeAll = (list: readonly ChatMessage[], messages: readonly ChatMessage[]) =>
  messages.reduce<readonly ChatMessage[]>((held, message) => mergeMessageIntoList(held, message), list);

/** The send pipeline's port over held lists, every change through the message model's merge. */
export function heldMessageLists(host: MessageListHost): MessageListPort {
  return {
    messages: (conversationId) => host.get(conversationId),
    insertEcho: (conversationId, echo) => host.set(conversationId, mergeAll(host.get(conversationId), [echo])),
    updateMessage(conversationId, ids, patch) {
      const list = host.get(conversationId);
      const index = list.findIndex((message) => matches(message, ids));
      if (index < 0) return false;
      const next = [...list];
      next[index] = { ...(list[index] as ChatMessage), ...patch };
      host.set(conversationId, next);
      return true;
    },
    replaceMessages(conversationId, ids, messages) {
      const kept = host.get(conversationId).filter((message) => !matches(message, ids));
      host.set(conversationId, mergeAll(kept, messages));
    },
    mergeMessages: (conversationId, messages) => host.set(conversationId, mergeAll(host.get(conversationId), messages)),
    removeMessages(conversationId, ids, clientMessageId) {
      const kept = host
        .get(conversationId)
        .filter(
          (message) =>
            !(message.id && ids.includes(message.id)) &&
            !(clientMessageId && message.clientMessageId === clientMessageId),
        );
      host.set(conversationId, kept);
    },
  };
}
