import type { ApiResult } from '../apiError';
import { request } from '../request';
import { getAuthToken } from '../../session/localSession';
import { commandFirst, json, readOnly } from './commandFirst';
import type { Conversation, ListOptions, QueryParams } from './conversations';
import { API, visitorPath } from './paths';
import { asRecord, type AnyRecord } from '../../records/readers';
import { postAction } from './routing';
import { normalizeVisitorProfile, type VisitorProfile } from './visitorProfile';

export type Visitor = AnyRecord & { id?: string };

/** All online visitors at once; it has no message. */
export interface VisitorSnapshot {
  ok: true;
  data: Visitor[];
  observedAt: string;
}

const ACCOUNT_CHANGED = '登录身份已变化';

function onlinePage(after: string, options: ListOptions): Promise<ApiResult> {
  return commandFirst(
    {
      command: 'visitors.online',
      payload: { after },
      message: '在线访客已加载',
      signal: options.signal,
      options: readOnly(options.timeoutMs ?? 15000),
    },
    // An empty cursor is left out of the query, so the first page carries no after.
    () =>
      request(`${API}/visitors/online`, { params: { after }, signal: options.signal, timeoutMs: options.timeoutMs }),
  );
}

/**
 * Reads every page of the online list. A page for another sign-in, a page without items or
 * a cursor seen before fails the whole snapshot: a partial list is never answered.
 */
export async function refreshVisitors(options: ListOptions = {}): Promise<VisitorSnapshot> {
  const token = getAuthToken();
  const visitors = new Map<string, Visitor>();
  const seenCursors = new Set<string>();
  let cursor = '';
  let observedAt = '';
  do {
    if (options.signal?.aborted) throw options.signal.reason;
    if (getAuthToken() !== token) throw new Error(ACCOUNT_CHANGED);
    const page = await onlinePage(cursor, options);
    if (getAuthToken() !== token) throw new Error(ACCOUNT_CHANGED);
    const data = asRecord(page.data);
    if (!Array.isArray(data.items)) throw new Error('在线访客数据格式异常');
    if (!observedAt && typeof data.observedAt === 'string') observedAt = data.observedAt;
    for (const item of data.items) {
      const visitor = asRecord(item);
      const id = visitor.id === undefined || visitor.id === null ? '' : String(visitor.id);
      if (id) visitors.set(id, visitor);
    }
    cursor = typeof data.nextCursor === 'string' ? data.nextCursor : '';
    if (cursor && seenCursors.has(cursor)) throw new Error('在线访客分页未能继续');
    seenCursors.add(cursor);
  } while (cursor);
  return { ok: true, data: [...visitors.values()], observedAt };
}

export function batchInviteVisitors(visitorIds: string[]): Promise<ApiResult> {
  return postAction(`${API}/visitors/batch-invite`, { visitorIds });
}

export async function inviteVisitor(id: string): Promise<ApiResult> {
  return postAction(`${visitorPath(id)}/invite`, {});
}

export async function startVisitorConversation(id: string): Promise<ApiResult<{ conversation?: Conversation }>> {
  return postAction(`${visitorPath(id)}/start-conversation`, {});
}

export async function saveVisitorRemark(id: string, remark: string): Promise<ApiResult> {
  return request(`${visitorPath(id)}/remark`, json('PATCH', { remark }));
}

export async function saveVisitorName(id: string, name: string): Promise<ApiResult<{ visitorDisplayName?: string }>> {
  return request(`${visitorPath(id)}/name`, json('PATCH', { name }));
}

export async function saveVisitorFlag(
  id: string,
  flagColor: string,
): Promise<ApiResult<{ visitorId?: string; flagColor?: string }>> {
  return request(`${visitorPath(id)}/flag`, json('PATCH', { flagColor }));
}

export async function getVisitorProfile(id: string): Promise<ApiResult<VisitorProfile>> {
  const result = await request(`${visitorPath(id)}/detail`);
  return { ok: true, message: result.message, data: normalizeVisitorProfile(result.data) };
}

/** The command's presence record, else the visitor's profile. */
export async function getVisitorPresence(visitorId: string): Promise<ApiResult<AnyRecord>> {
  visitorPath(visitorId); // refuses an unusable id on either route
  return commandFirst<AnyRecord>(
    { command: 'visitor.presence', payload: { visitorId }, message: '访客状态已加载', options: readOnly(15000) },
    () => getVisitorProfile(visitorId),
  );
}

export async function listVisitorTimeline(
  id: string,
  params: QueryParams = {},
  signal?: AbortSignal,
): Promise<ApiResult> {
  return request(`${visitorPath(id)}/timeline`, { params, signal });
}
