import type { Conversation, Message } from '../data/types';
import { newId, stamp, type Caller } from './access';

/** Stores a new message of the conversation now, and moves the conversation's times along. */
export function addMessage(caller: Caller, conversation: Conversation, fields: Partial<Message>): Message {
  const message: Message = {
    id: newId(caller.state, 'msg'),
    conversationId: conversation.id,
    senderType: 'agent',
    senderId: caller.agent.id,
    senderName: caller.agent.name,
    messageType: 'text',
    content: '',
    contentHtml: '',
    attachments: [],
    clientMessageId: '',
    quotedMessageId: '',
    status: 'sent',
    sentAt: stamp(caller.state),
    ...fields,
  };
  caller.state.data.messages.push(message);
  conversation.updatedAt = message.sentAt;
  if (message.senderType === 'agent') conversation.lastAgentReplyAt = message.sentAt;
  return message;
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
