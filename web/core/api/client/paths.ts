import { OndaroApiError } from '../apiError';

export const API = '/api/ondaro';

/**
 * One record id as one path segment. Every id is percent-encoded, so a "/" or "?" in an id
 * never changes which path is asked; "", "." and ".." are refused because URL resolution
 * would turn them into another path.
 */
export function idSegment(id: unknown, what = '记录'): string {
  const text = id === undefined || id === null ? '' : String(id);
  if (text === '' || text === '.' || text === '..') {
    throw new OndaroApiError(`${what}标识无效`, 0, 'INVALID_ID');
  }
  return encodeURIComponent(text);
}

/** Paths of generic record kinds: a few live directly under the API, the rest under "resources". */
const DIRECT_KINDS = new Set(['conversations', 'messages', 'visitors', 'offline-messages', 'tickets', 'quick-replies']);

export function resourcePath(kind: string): string {
  return DIRECT_KINDS.has(kind) ? `${API}/${kind}` : `${API}/resources/${kind}`;
}

export const conversationPath = (id: unknown) => `${API}/conversations/${idSegment(id, '会话')}`;
export const visitorPath = (id: unknown) => `${API}/visitors/${idSegment(id, '访客')}`;
export const ticketPath = (id: unknown) => `${API}/tickets/${idSegment(id, '工单')}`;
