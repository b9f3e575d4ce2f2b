import type { ApiResult } from '../apiError';
import { request, type QueryValue, type RequestOptions } from '../request';
import { commandFirst, readOnly } from './commandFirst';
import { API, conversationPath } from './paths';
import type { AnyRecord } from '../../records/readers';

/** Server records passed through unchanged; the workbench's models read them. */
export type Conversation = AnyRecord & { id?: string };
export type ConversationMessage = AnyRecord & { id?: string };
export type Rating = AnyRecord;
export type ReplyState = AnyRecord & {
  applicable?: boolean;
  deliveryMode?: string;
  allowed?: boolean;
  replyAllowedUntil?: string;
};

export type QueryParams = Record<string, QueryValue>;

export interface ListOptions {
  signal?: AbortSignal;
  timeoutMs?: number;
}

export interface ConversationPage {
  items?: Conversation[];
  rows?: Conversation[];
  total?: number;
  count?: number;
  limit?: number;
  offset?: number;
}

export function listConversations<T = Conversation[] | ConversationPage>(
  params: QueryParams = {},
  options: ListOptions = {},
): Promise<ApiResult<T>> {
  return commandFirst<T>(
    {
      command: 'conversations.list',
      payload: params,
      message: '会话列表已加载',
      signal: options.signal,
      options: readOnly(options.timeoutMs ?? 15000),
    },
    () => request<T>(`${API}/conversations`, { params, signal: options.signal, timeoutMs: options.timeoutMs }),
  );
}

export function listConversationPage(
  params: QueryParams = {},
  options: ListOptions = {},
): Promise<ApiResult<ConversationPage>> {
  return listConversations<ConversationPage>({ ...params, withTotal: true }, options);
}

export async function getConversation(id: string, options: RequestOptions = {}): Promise<ApiResult<Conversation>> {
  return request<Conversation>(conversationPath(id), options);
}

export async function getConversationReplyState(id: string, signal?: AbortSignal): Promise<ApiResult<ReplyState>> {
  const path = `${conversationPath(id)}/reply-state`;
  return commandFirst<ReplyState>(
    {
      command: 'conversation.reply_state',
      conversationId: id,
      payload: {},
      message: '会话回复状态已加载',
      signal,
      options: readOnly(5000),
    },
    () => request<ReplyState>(path, { timeoutMs: 5000, signal }),
  );
}

/** The newest messages first; without a conversation id the server's own defaults apply. */
export function listMessages(
  conversationId?: string,
  params: QueryParams = {},
  options: ListOptions = {},
): Promise<ApiResult<ConversationMessage[]>> {
  const query = conversationId ? { conversationId, orderBy: 'sentAt', order: 'DESC', limit: 20, ...params } : undefined;
  return request<ConversationMessage[]>(`${API}/messages`, {
    params: query,
    signal: options.signal,
    timeoutMs: options.timeoutMs,
  });
}

export interface HistoryPage {
  items?: ConversationMessage[];
  rows?: ConversationMessage[];
  total?: number;
  hasMore?: boolean;
  snapshotAt?: string;
  nextCursor?: string;
}

export async function listConversationHistory(
  id: string,
  params: QueryParams = {},
  signal?: AbortSignal,
): Promise<ApiResult<HistoryPage>> {
  return request<HistoryPage>(`${conversationPath(id)}/messages/history`, { params, signal });
}

export function listRatings(params: QueryParams = {}): Promise<ApiResult<Rating[]>> {
  return request<Rating[]>(`${API}/resources/ratings`, { params });
}
