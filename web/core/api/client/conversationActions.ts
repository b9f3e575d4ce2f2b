import type { ApiResult } from '../apiError';
import { request } from '../request';
import type { Conversation, ConversationMessage } from './conversations';
import { json } from './commandFirst';
import { API, conversationPath, idSegment } from './paths';
import { postAction } from './routing';

/** Conversation actions; read, unread, claim, close, transfer and rating are routed by `postAction`. */
export async function claimConversation(id: string): Promise<ApiResult<Conversation>> {
  return postAction<Conversation>(`${conversationPath(id)}/claim`, {});
}

export async function markConversationRead(id: string): Promise<ApiResult> {
  return postAction(`${conversationPath(id)}/read`, {});
}

export async function markConversationUnread(id: string): Promise<ApiResult<{ unreadCount?: number }>> {
  return postAction(`${conversationPath(id)}/unread`, {});
}

export function hideRecentConversations(ids: string[]): Promise<ApiResult<{ hiddenConversationIds?: string[] }>> {
  return postAction(`${API}/conversations/recent/hide`, { conversationIds: ids });
}

export function archiveChatConversations(
  ids: string[],
): Promise<ApiResult<{ archivedConversationIds?: string[]; archivedAt?: string }>> {
  return postAction(`${API}/conversations/chat/archive`, { conversationIds: ids });
}

export async function tagConversation(id: string, tag: string): Promise<ApiResult<Conversation>> {
  return postAction<Conversation>(`${conversationPath(id)}/tags`, { tag });
}

export async function removeConversationTag(id: string, tag: string): Promise<ApiResult<Conversation>> {
  return request<Conversation>(`${conversationPath(id)}/tags`, json('DELETE', { tag }));
}

export async function transferConversation(
  id: string,
  target: { toAgentId: string },
): Promise<ApiResult<Conversation>> {
  return postAction<Conversation>(`${conversationPath(id)}/transfer`, { toAgentId: target.toAgentId });
}

export async function inviteRating(id: string, content: string): Promise<ApiResult<ConversationMessage>> {
  return postAction<ConversationMessage>(`${conversationPath(id)}/rating`, { content });
}

/** Ticket fields of the two ticket-creating operations; an empty assignee is left out. */
export function ticketBody(title: string, content: string, priority: string, assignedAgentId?: string) {
  return assignedAgentId ? { title, content, priority, assignedAgentId } : { title, content, priority };
}

export async function createTicket(
  id: string,
  title: string,
  content: string,
  priority = 'normal',
  assignedAgentId?: string,
): Promise<ApiResult> {
  return postAction(`${conversationPath(id)}/tickets`, ticketBody(title, content, priority, assignedAgentId));
}

export async function saveConversationRemark(id: string, remark: string): Promise<ApiResult<Conversation>> {
  return postAction<Conversation>(`${conversationPath(id)}/notes`, { remark });
}

export async function updateConversationRemark(
  id: string,
  noteId: string,
  remark: string,
): Promise<ApiResult<Conversation>> {
  return request<Conversation>(`${conversationPath(id)}/notes/${idSegment(noteId, '备注')}`, json('PATCH', { remark }));
}

export async function deleteConversationRemark(id: string, noteId: string): Promise<ApiResult<Conversation>> {
  return request<Conversation>(`${conversationPath(id)}/notes/${idSegment(noteId, '备注')}`, { method: 'DELETE' });
}

export async function blockConversation(id: string, reason = '客服手动加入黑名单'): Promise<ApiResult> {
  return postAction(`${conversationPath(id)}/block`, { reason });
}

export async function unblockConversation(id: string): Promise<ApiResult<{ status?: string }>> {
  return postAction(`${conversationPath(id)}/unblock`, {});
}

export interface CloseOptions {
  clientRequestId?: string;
  requiredDeliveredMessageIds?: string[];
  guardLastVisitorMessage?: boolean;
  expectedLastVisitorMessageAt?: string;
}

/** The close request; the guard keys exist only when the caller asks for the guard. */
export function closeRequest(options: CloseOptions): Record<string, unknown> {
  const guard = options.guardLastVisitorMessage
    ? { guardLastVisitorMessage: true, expectedLastVisitorMessageAt: options.expectedLastVisitorMessageAt ?? '' }
    : {};
  return {
    ...guard,
    clientRequestId: options.clientRequestId,
    requiredDeliveredMessageIds: options.requiredDeliveredMessageIds ?? [],
  };
}

export async function closeConversation(id: string, options: CloseOptions = {}): Promise<ApiResult<Conversation>> {
  return postAction<Conversation>(`${conversationPath(id)}/close`, closeRequest(options));
}
