import { AUTH_EXPIRED_MESSAGE, OndaroApiError, type ApiResult } from './apiError';
import { expireSession } from './authExpiry';
import { request } from './request';
import { getAuthToken } from '../session/localSession';
import { commandChannel } from '../realtime/commandChannel';

type ActionBody = Record<string, unknown>;

const CONVERSATION_ACTION = /^\/api\/ondaro\/conversations\/([^/]+)\/(read|unread|claim|close|transfer|rating)$/;
const MESSAGE_ACTION = /^\/api\/ondaro\/conversations\/([^/]+)\/messages\/([^/]+)\/(recall|retry)$/;

const SUCCESS_MESSAGES: Record<string, string> = {
  'conversation.read': '会话已标记为已读',
  'conversation.unread': '会话已设为未读',
  'conversation.claim': '会话已接入',
  'conversation.close': '会话已关闭',
  'conversation.transfer': '转接已发起',
  'conversation.rating': '邀评已发送',
  'message.recall': '消息已撤回',
  'message.retry': '消息重试已处理',
};

/** The caller's clientRequestId, else a new "action-" id. */
export function actionRequestId(body: ActionBody): string {
  const given = body.clientRequestId;
  if (typeof given === 'string' && given) return given;
  return `action-${Date.now()}-${Math.random().toString(36).slice(2)}`;
}

function commandPayload(command: string, body: ActionBody, messageId: string | undefined): ActionBody {
  const clientRequestId = actionRequestId(body);
  if (command === 'conversation.transfer') return { toAgentId: body.toAgentId, clientRequestId };
  if (command === 'conversation.rating') return { content: body.content, clientRequestId };
  if (messageId !== undefined) return { ...body, messageId, clientRequestId };
  return { ...body, clientRequestId };
}

/** Path segments arrive encoded; the command carries the ids themselves. */
function decodeSegment(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

/** The command of a routed action path, or null for a path that is not routed. */
export function routeAction(
  path: string,
  body: ActionBody,
): { command: string; conversationId: string; payload: ActionBody } | null {
  const message = MESSAGE_ACTION.exec(path);
  if (message) {
    const command = `message.${message[3]}`;
    const messageId = decodeSegment(message[2] ?? '');
    return {
      command,
      conversationId: decodeSegment(message[1] ?? ''),
      payload: commandPayload(command, body, messageId),
    };
  }
  const conversation = CONVERSATION_ACTION.exec(path);
  if (!conversation) return null;
  const command = `conversation.${conversation[2]}`;
  return {
    command,
    conversationId: decodeSegment(conversation[1] ?? ''),
    payload: commandPayload(command, body, undefined),
  };
}

/**
 * A POST of a conversation or message action: over the socket when the server advertised its
 * command, else over REST with the caller's body unchanged.
 */
export function postAction<T = unknown>(path: string, body: ActionBody = {}): Promise<ApiResult<T>> {
  const restPost = () => request<T>(path, { method: 'POST', body: JSON.stringify(body) });
  const routed = routeAction(path, body);
  if (!routed) return restPost();
  const pending = commandChannel.request<T>(routed.command, routed.conversationId, routed.payload);
  if (!pending) return restPost();
  return wrapCommandResult(pending, SUCCESS_MESSAGES[routed.command] ?? '操作成功');
}

interface CommandFailure {
  message?: unknown;
  status?: unknown;
  code?: unknown;
  data?: unknown;
  resultUnknown?: boolean;
  messageNotSubmitted?: boolean;
}

/** Folds a command's answer into the API envelope; a 401 for the current sign-in ends it. */
export async function wrapCommandResult<T>(pending: Promise<T>, successMessage: string): Promise<ApiResult<T>> {
  const token = getAuthToken();
  let data: T;
  try {
    data = await pending;
  } catch (error) {
    if (isAbortError(error)) throw error;
    throw toApiError(error, token);
  }
  return { ok: true, message: successMessage, data };
}

function isAbortError(error: unknown): boolean {
  return error !== null && typeof error === 'object' && (error as { name?: unknown }).name === 'AbortError';
}

function toApiError(error: unknown, token: string): OndaroApiError {
  const failure: CommandFailure = error !== null && typeof error === 'object' ? error : {};
  const message = typeof failure.message === 'string' ? failure.message : String(error);
  const status = typeof failure.status === 'number' ? failure.status : 0;
  const code = failure.code === undefined || failure.code === null ? '' : String(failure.code);
  const apiError = new OndaroApiError(message, status, code, failure.data);
  if (failure.resultUnknown !== undefined) apiError.resultUnknown = failure.resultUnknown;
  if (failure.messageNotSubmitted) apiError.messageNotSubmitted = true;
  if (token && token === getAuthToken() && status === 401) expireSession(message || AUTH_EXPIRED_MESSAGE, token);
  return apiError;
}
