import type { ApiResult } from '../apiError';
import { request } from '../request';
import { ticketBody } from './conversationActions';
import type { QueryParams } from './conversations';
import { API, idSegment } from './paths';
import type { AnyRecord } from '../../records/readers';
import { postAction } from './routing';

export type OfflineMessage = AnyRecord & { id?: string };

const offlineMessagePath = (id: unknown) => `${API}/offline-messages/${idSegment(id, '留言')}`;

export function listOfflineMessages(params: QueryParams = {}): Promise<ApiResult<OfflineMessage[]>> {
  return request<OfflineMessage[]>(`${API}/offline-messages`, { params });
}

export async function markMessageRead(id: string): Promise<ApiResult<{ handledByAgentId?: string }>> {
  return postAction(`${offlineMessagePath(id)}/read`, {});
}

export async function createTicketFromMessage(
  id: string,
  title: string,
  content: string,
  priority = 'normal',
  assignedAgentId?: string,
): Promise<ApiResult> {
  return postAction(`${offlineMessagePath(id)}/tickets`, ticketBody(title, content, priority, assignedAgentId));
}
