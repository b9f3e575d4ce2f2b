import type { Attachment, Message } from '../data/types';
import { badRequest, ok, type Reply } from '../envelope';
import type { Router } from '../router';
import { acknowledgeMessage, announceMessage, announceRecall } from './conversationFrames';
import {
  authed,
  bodyOf,
  conflict,
  found,
  oneOf,
  optionalText,
  refuse,
  requireText,
  textList,
  type Caller,
  type Fields,
} from './access';
import { ownConversation } from './conversationAccess';
import { addMessage } from './messageStore';
import { messageView } from './views';

const TYPES = ['text', 'image', 'video', 'voice', 'file'] as const;
const MAX_CONTENT = 5000;

/** An uploaded file (or one of the demo files) as a message attachment. */
function attachmentOf(caller: Caller, id: string): Attachment {
  const upload = caller.state.uploads.get(id);
  if (upload) {
    return {
      id,
      name: upload.name,
      mimeType: upload.type,
      size: upload.bytes.length,
      url: `/uploads/files/${id}/${encodeURIComponent(upload.name)}`,
    };
  }
  const known = caller.state.data.messages.flatMap((message) => message.attachments).find((file) => file.id === id);
  if (!known) throw badRequest(`附件不存在：${id}`, 'INVALID_ATTACHMENT');
  return { ...known };
}

function stripTags(html: string): string {
  return html.replace(/<[^>]+>/g, '').trim();
}

/**
 * "message.send" and its REST twin. A clientMessageId the conversation already holds answers
 * the stored message again, so a retry after an unknown result never sends twice.
 */
export function sendMessage(caller: Caller, id: string, body: Fields): Reply {
  const conversation = ownConversation(caller, id);
  const clientMessageId = requireText(body, 'clientMessageId');
  const sentBefore = caller.state.data.messages.filter(
    (message) =>
      message.conversationId === conversation.id &&
      (message.clientMessageId === clientMessageId || message.clientMessageId.startsWith(`${clientMessageId}:part:`)),
  );
  if (sentBefore.length) return sentReply(caller, sentBefore);
  if (conversation.status === 'closed') return conflict('会话已结束，不能再发送消息', 'CONVERSATION_CLOSED');
  if (typeof body.content !== 'string') return badRequest('content必须是文本', 'INVALID_FIELD');
  if (body.content.length > MAX_CONTENT) return badRequest('消息内容过长', 'CONTENT_TOO_LONG');
  const messageType = oneOf(body, 'messageType', TYPES, 'text');
  const attachmentIds = textList(body, 'attachmentIds');
  if (messageType === 'text' && !stripTags(body.content) && !/<img\s/i.test(body.content)) {
    return badRequest('消息内容不能为空', 'EMPTY_MESSAGE');
  }
  if (messageType !== 'text' && attachmentIds.length === 0) return badRequest('缺少附件', 'MISSING_ATTACHMENT');
  const quotedMessageId = optionalText(body, 'quotedMessageId');
  if (
    quotedMessageId &&
    !caller.state.data.messages.some(
      (message) => message.id === quotedMessageId && message.conversationId === conversation.id,
    )
  ) {
    return badRequest('引用的消息不存在', 'INVALID_QUOTE');
  }
  const rich = /<[a-z][^>]*>/i.test(body.content);
  const parts =
    messageType === 'text' && !rich ? textParts(body.content, caller.state.data.runtime.replyPartLength) : [];
  const contents = parts.length > 1 ? parts : [body.content];
  const messages = contents.map((content, index) =>
    addMessage(caller, conversation, {
      messageType,
      content: rich ? stripTags(content) : content,
      contentHtml: rich ? content : '',
      attachments: attachmentIds.map((fileId) => attachmentOf(caller, fileId)),
      clientMessageId: contents.length > 1 ? `${clientMessageId}:part:${index + 1}` : clientMessageId,
      quotedMessageId: index === 0 ? quotedMessageId : '',
    }),
  );
  for (const message of messages) {
    acknowledgeMessage(caller.state, caller.agent.id, message);
    announceMessage(caller.state, conversation, message);
  }
  return sentReply(caller, messages);
}

/** A text cut into pieces of at most `limit` characters; one piece when there is no limit. */
function textParts(text: string, limit: number): string[] {
  const characters = [...text];
  if (limit <= 0 || characters.length <= limit) return [text];
  const parts: string[] = [];
  for (let at = 0; at < characters.length; at += limit) parts.push(characters.slice(at, at + limit).join(''));
  return parts;
}

/** One stored message as itself; the parts of a split send as one batch. */
function sentReply(caller: Caller, messages: Message[]): Reply {
  const views = messages.map((message) => messageView(caller.state, message));
  if (views.length === 1 && !messages[0]?.clientMessageId.includes(':part:')) return ok(views[0], '消息已发送');
  return ok({ batchMessages: views, batchExpectedTotal: views.length, batchCompleted: true }, '消息已发送');
}

function ownMessage(caller: Caller, id: string, messageId: string) {
  const conversation = ownConversation(caller, id);
  const message = found(
    caller.state.data.messages.find(
      (candidate) => candidate.id === messageId && candidate.conversationId === conversation.id,
    ),
    '消息',
  );
  if (message.senderType !== 'agent' || message.senderId !== caller.agent.id) refuse('只能操作自己发送的消息');
  return { conversation, message };
}

export function recallMessage(caller: Caller, id: string, messageId: string): Reply {
  const { conversation, message } = ownMessage(caller, id, messageId);
  if (message.status !== 'recalled') {
    message.status = 'recalled';
    announceRecall(caller.state, conversation, message);
  }
  return ok({ messageId: message.id, conversationId: conversation.id, status: 'recalled' }, '消息已撤回');
}

export function retryMessage(caller: Caller, id: string, messageId: string): Reply {
  const { message } = ownMessage(caller, id, messageId);
  if (message.status === 'recalled') return conflict('消息已撤回', 'MESSAGE_RECALLED');
  message.status = 'sent';
  return ok(messageView(caller.state, message), '消息重试已处理');
}

export function messageRoutes(router: Router): Router {
  const C = '/api/ondaro/conversations';
  const p = (params: Record<string, string>, name: string) => params[name] ?? '';
  return router
    .add(
      'POST',
      `${C}/:id/messages`,
      authed((context, caller) => sendMessage(caller, p(context.params, 'id'), bodyOf(context))),
    )
    .add(
      'POST',
      `${C}/:id/messages/:messageId/recall`,
      authed(
        (context, caller) => (
          bodyOf(context),
          recallMessage(caller, p(context.params, 'id'), p(context.params, 'messageId'))
        ),
      ),
    )
    .add(
      'POST',
      `${C}/:id/messages/:messageId/retry`,
      authed(
        (context, caller) => (
          bodyOf(context),
          retryMessage(caller, p(context.params, 'id'), p(context.params, 'messageId'))
        ),
      ),
    );
}
