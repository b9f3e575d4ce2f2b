import type { Conversation } from '../data/types';
import { badRequest, ok, type Reply } from '../envelope';
import type { Router } from '../router';
import { sendFrame } from '../commands/broadcast';
import {
  announceArchive,
  announceConversation,
  announceVisitor,
  announceMessage,
  announceVisibility,
  concernedAgents,
  merchantAgents,
} from './conversationFrames';
import {
  agentName,
  authed,
  bodyOf,
  conflict,
  found,
  newId,
  optionalText,
  refuse,
  requireText,
  stamp,
  textList,
  type Caller,
  type Fields,
} from './access';
import { ownConversation, visibleConversation } from './conversationAccess';
import { addMessage, systemMessage } from './messageStore';
import { createTicket } from './tickets';
import { conversationView, messageView } from './views';

/** The client's text area holds at most this many characters. */
const RATING_INVITE_LIMIT = 180;

export function claim(caller: Caller, id: string): Reply {
  const conversation = visibleConversation(caller, id);
  if (conversation.status === 'closed') return conflict('会话已结束', 'CONVERSATION_CLOSED');
  if (conversation.status === 'active' && conversation.assignedAgentId !== caller.agent.id) {
    return conflict('会话已被其他客服接入', 'CONVERSATION_TAKEN');
  }
  if (conversation.status === 'queue') {
    conversation.status = 'active';
    conversation.assignedAgentId = caller.agent.id;
    systemMessage(caller, conversation, `客服${caller.agent.name}已接入会话`);
    // It leaves every agent's queue.
    announceConversation(
      caller.state,
      'conversation.claimed',
      conversation,
      merchantAgents(caller.state, conversation.merchantId),
    );
  }
  return ok({ conversation: conversationView(caller.state, conversation) }, '会话已接入');
}

export function markRead(caller: Caller, id: string): Reply {
  const conversation = visibleConversation(caller, id);
  conversation.unreadCount = 0;
  return ok({ conversationId: conversation.id, unreadCount: 0 }, '会话已标记为已读');
}

export function markUnread(caller: Caller, id: string): Reply {
  const conversation = ownConversation(caller, id);
  conversation.unreadCount = Math.max(1, conversation.unreadCount);
  return ok({ conversationId: conversation.id, unreadCount: conversation.unreadCount }, '会话已设为未读');
}

/**
 * Closing refuses when the visitor wrote after the time the agent saw (the guard), or when a
 * message the agent requires is not delivered; closing a closed conversation answers it again.
 */
export function close(caller: Caller, id: string, body: Fields): Reply {
  const conversation = ownConversation(caller, id);
  const required = textList(body, 'requiredDeliveredMessageIds');
  if (conversation.status !== 'closed') {
    if (body.guardLastVisitorMessage === true) {
      const expected = typeof body.expectedLastVisitorMessageAt === 'string' ? body.expectedLastVisitorMessageAt : '';
      if (expected !== conversation.lastVisitorMessageAt) {
        return conflict('访客刚发来新消息，请查看后再结束会话', 'VISITOR_MESSAGE_NEWER');
      }
    }
    const undelivered = required.filter(
      (messageId) =>
        !caller.state.data.messages.some((message) => message.id === messageId && message.status === 'sent'),
    );
    if (undelivered.length) return conflict('仍有消息未送达，暂不能结束会话', 'MESSAGE_NOT_DELIVERED');
    conversation.status = 'closed';
    conversation.unreadCount = 0;
    const closing = systemMessage(caller, conversation, '会话已结束');
    conversation.closedAt = closing.sentAt;
    announceConversation(caller.state, 'conversation.closed', conversation);
    return ok(
      { ...conversationView(caller.state, conversation), message: messageView(caller.state, closing) },
      '会话已关闭',
    );
  }
  return ok(conversationView(caller.state, conversation), '会话已关闭');
}

export function transfer(caller: Caller, id: string, body: Fields): Reply {
  const conversation = ownConversation(caller, id);
  const toAgentId = requireText(body, 'toAgentId', '转接客服');
  const target = found(
    caller.state.data.agents.find((agent) => agent.id === toAgentId && agent.merchantId === caller.agent.merchantId),
    '客服',
  );
  if (target.id === conversation.assignedAgentId) return badRequest('不能转接给当前接待客服', 'INVALID_TRANSFER');
  if (conversation.status === 'closed') return conflict('会话已结束', 'CONVERSATION_CLOSED');
  const fromAgentId = conversation.assignedAgentId;
  conversation.assignedAgentId = target.id;
  conversation.status = 'active';
  systemMessage(caller, conversation, `会话已由${agentName(caller.state, fromAgentId)}转接给${target.name}`);
  const view = conversationView(caller.state, conversation);
  sendFrame(concernedAgents(caller.state, conversation, [fromAgentId]), {
    type: 'conversation.transfer',
    conversationId: conversation.id,
    data: {
      transfer: { id: newId(caller.state, 'tr'), fromAgentId, toAgentId: target.id },
      conversation: view,
      conversationId: conversation.id,
      assignedAgentId: target.id,
    },
    emittedAt: stamp(caller.state),
  });
  return ok(view, '转接已发起');
}

export function inviteRating(caller: Caller, id: string, body: Fields): Reply {
  const conversation = ownConversation(caller, id);
  // An empty text is the agent's choice: the visitor then reads the default invitation.
  const content = optionalText(body, 'content').trim();
  if (content.length > RATING_INVITE_LIMIT)
    return badRequest(`邀评内容不能超过 ${RATING_INVITE_LIMIT} 个字`, 'INVALID_FIELD');
  const message = addMessage(caller, conversation, { messageType: 'rating_invite', content });
  conversation.ratingInvitedAt = message.sentAt;
  announceMessage(caller.state, conversation, message);
  return ok(messageView(caller.state, message), '邀评已发送');
}

function ownIds(caller: Caller, body: Fields, keep: (conversation: Conversation) => boolean): Conversation[] {
  const ids = textList(body, 'conversationIds', true);
  return caller.state.data.conversations.filter(
    (conversation) =>
      ids.includes(conversation.id) && conversation.assignedAgentId === caller.agent.id && keep(conversation),
  );
}

function hideRecent(caller: Caller, body: Fields): Reply {
  const hidden = ownIds(caller, body, (conversation) => conversation.status === 'closed');
  for (const conversation of hidden) {
    if (conversation.hiddenFor.includes(caller.agent.id)) continue;
    conversation.hiddenFor.push(caller.agent.id);
    announceVisibility(caller.state, caller.agent.id, conversation.id, false);
  }
  return ok({ hiddenConversationIds: hidden.map((conversation) => conversation.id) }, '已从最近会话移除');
}

function archive(caller: Caller, body: Fields): Reply {
  const archivedAt = stamp(caller.state);
  const archived = ownIds(caller, body, (conversation) => conversation.status === 'closed');
  for (const conversation of archived) conversation.workbenchArchivedAt ||= archivedAt;
  const archivedConversationIds = archived.map((conversation) => conversation.id);
  announceArchive(caller.state, caller.agent.id, archivedConversationIds, archivedAt);
  return ok({ archivedConversationIds, archivedAt }, '会话已归档');
}

function tagText(body: Fields): string {
  const tag = requireText(body, 'tag', '标签').trim();
  if (tag.length > 20) throw badRequest('标签不能超过 20 个字', 'INVALID_FIELD');
  return tag;
}

function addTag(caller: Caller, id: string, body: Fields): Reply {
  const conversation = visibleConversation(caller, id);
  const tag = tagText(body);
  if (!conversation.tags.includes(tag)) conversation.tags.push(tag);
  return ok(conversationView(caller.state, conversation), '标签已添加');
}

function removeTag(caller: Caller, id: string, body: Fields): Reply {
  const conversation = visibleConversation(caller, id);
  const tag = tagText(body);
  conversation.tags = conversation.tags.filter((known) => known !== tag);
  return ok(conversationView(caller.state, conversation), '标签已移除');
}

function addNote(caller: Caller, id: string, body: Fields): Reply {
  const conversation = visibleConversation(caller, id);
  const content = requireText(body, 'remark', '备注');
  const at = stamp(caller.state);
  conversation.notes.push({
    id: newId(caller.state, 'note'),
    agentId: caller.agent.id,
    agentName: caller.agent.name,
    content,
    createdAt: at,
    updatedAt: at,
  });
  return ok(conversationView(caller.state, conversation), '备注已保存');
}

/** Notes are changed only by the agent who wrote them. */
function ownNote(caller: Caller, id: string, noteId: string) {
  const conversation = visibleConversation(caller, id);
  const note = found(
    conversation.notes.find((candidate) => candidate.id === noteId),
    '备注',
  );
  if (note.agentId !== caller.agent.id) refuse('只能修改自己的备注');
  return { conversation, note };
}

function updateNote(caller: Caller, id: string, noteId: string, body: Fields): Reply {
  const { conversation, note } = ownNote(caller, id, noteId);
  note.content = requireText(body, 'remark', '备注');
  note.updatedAt = stamp(caller.state);
  return ok(conversationView(caller.state, conversation), '备注已更新');
}

function deleteNote(caller: Caller, id: string, noteId: string): Reply {
  const { conversation, note } = ownNote(caller, id, noteId);
  conversation.notes = conversation.notes.filter((candidate) => candidate !== note);
  return ok(conversationView(caller.state, conversation), '备注已删除');
}

function setBlocked(caller: Caller, id: string, blocked: boolean, body: Fields): Reply {
  const conversation = visibleConversation(caller, id);
  if (blocked) requireText(body, 'reason', '拉黑原因');
  conversation.blocked = blocked;
  const visitor = caller.state.data.visitors.find((candidate) => candidate.id === conversation.visitorId);
  if (visitor) {
    visitor.status = blocked ? 'blocked' : visitor.online ? 'browsing' : 'offline';
    // The agents of the visitor's conversation hear of it, this one included.
    announceVisitor(caller.state, visitor, concernedAgents(caller.state, conversation));
  }
  return ok(
    { conversationId: conversation.id, status: visitor?.status ?? (blocked ? 'blocked' : 'offline') },
    blocked ? '已加入黑名单' : '已移出黑名单',
  );
}

export function conversationActionRoutes(router: Router): Router {
  const C = '/api/ondaro/conversations';
  const id = (params: Record<string, string>) => params.id ?? '';
  const noteId = (params: Record<string, string>) => params.noteId ?? '';
  return router
    .add(
      'POST',
      `${C}/recent/hide`,
      authed((context, caller) => hideRecent(caller, bodyOf(context))),
    )
    .add(
      'POST',
      `${C}/chat/archive`,
      authed((context, caller) => archive(caller, bodyOf(context))),
    )
    .add(
      'POST',
      `${C}/:id/claim`,
      authed((context, caller) => (bodyOf(context), claim(caller, id(context.params)))),
    )
    .add(
      'POST',
      `${C}/:id/read`,
      authed((context, caller) => (bodyOf(context), markRead(caller, id(context.params)))),
    )
    .add(
      'POST',
      `${C}/:id/unread`,
      authed((context, caller) => (bodyOf(context), markUnread(caller, id(context.params)))),
    )
    .add(
      'POST',
      `${C}/:id/close`,
      authed((context, caller) => close(caller, id(context.params), bodyOf(context))),
    )
    .add(
      'POST',
      `${C}/:id/transfer`,
      authed((context, caller) => transfer(caller, id(context.params), bodyOf(context))),
    )
    .add(
      'POST',
      `${C}/:id/rating`,
      authed((context, caller) => inviteRating(caller, id(context.params), bodyOf(context))),
    )
    .add(
      'POST',
      `${C}/:id/tags`,
      authed((context, caller) => addTag(caller, id(context.params), bodyOf(context))),
    )
    .add(
      'DELETE',
      `${C}/:id/tags`,
      authed((context, caller) => removeTag(caller, id(context.params), bodyOf(context))),
    )
    .add(
      'POST',
      `${C}/:id/notes`,
      authed((context, caller) => addNote(caller, id(context.params), bodyOf(context))),
    )
    .add(
      'PATCH',
      `${C}/:id/notes/:noteId`,
      authed((context, caller) => updateNote(caller, id(context.params), noteId(context.params), bodyOf(context))),
    )
    .add(
      'DELETE',
      `${C}/:id/notes/:noteId`,
      authed((context, caller) => deleteNote(caller, id(context.params), noteId(context.params))),
    )
    .add(
      'POST',
      `${C}/:id/block`,
      authed((context, caller) => setBlocked(caller, id(context.params), true, bodyOf(context))),
    )
    .add(
      'POST',
      `${C}/:id/unblock`,
      authed((context, caller) => setBlocked(caller, id(context.params), false, bodyOf(context))),
    )
    .add(
      'POST',
      `${C}/:id/tickets`,
      authed((context, caller) => {
        const conversation = visibleConversation(caller, id(context.params));
        return createTicket(caller, bodyOf(context), {
          conversationId: conversation.id,
          visitorId: conversation.visitorId,
        });
      }),
    );
}
