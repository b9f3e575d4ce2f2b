import type { Conversation, Message } from '../data/types';
import type { ServerState } from '../state';
import { newId, stamp, type Caller } from './access';

type Sender = Pick<Message, 'senderType' | 'senderId' | 'senderName'>;

/** Stores a new message of the conversation now, and moves the conversation's times along. */
export function storeMessage(
  state: ServerState,
  conversation: Conversation,
  fields: Sender & Partial<Message>,
): Message {
  const message: Message = {
    id: newId(state, 'msg'),
    conversationId: conversation.id,
    messageType: 'text',
    content: '',
    contentHtml: '',
    attachments: [],
    clientMessageId: '',
    quotedMessageId: '',
    status: 'sent',
    sentAt: stamp(state),
    ...fields,
  };
  state.data.messages.push(message);
  conversation.updatedAt = message.sentAt;
  if (message.senderType === 'agent') conversation.lastAgentReplyAt = message.sentAt;
  if (message.senderType === 'visitor') conversation.lastVisitorMessageAt = message.sentAt;
  return message;
}

/** A message of the signed-in agent, unless the fields say another sender. */
export function addMessage(caller: Caller, conversation: Conversation, fields: Partial<Message>): Message {
  return storeMessage(caller.state, conversation, {
    senderType: 'agent',
    senderId: caller.agent.id,
    senderName: caller.agent.name,
    ...fields,
  });
}

/** A system line, as the platform writes one for each change of a conversation's state. */
export function systemMessage(caller: Caller, conversation: Conversation, content: string): Message {
  return addMessage(caller, conversation, {
    senderType: 'system',
    senderId: '',
    senderName: '系统',
    messageType: 'system',
    content,
  });
}
