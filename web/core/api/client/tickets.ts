import type { ApiResult } from '../apiError';
import { request } from '../request';
import { json } from './commandFirst';
import type { QueryParams } from './conversations';
import { API, ticketPath } from './paths';
import type { AnyRecord } from '../../records/readers';
import { postAction } from './routing';

export type Ticket = AnyRecord & { id?: string };
export type TicketEvent = AnyRecord & { id?: string };

export function listTickets(params: QueryParams = {}): Promise<ApiResult<Ticket[]>> {
  return request<Ticket[]>(`${API}/tickets`, { params });
}

export async function getTicket(id: string): Promise<ApiResult<Ticket>> {
  return request<Ticket>(ticketPath(id));
}

export async function getTicketThread(id: string): Promise<ApiResult<{ ticket?: Ticket; events?: TicketEvent[] }>> {
  return request(`${ticketPath(id)}/thread`);
}

export async function changeTicketStatus(id: string, status: string, note?: string): Promise<ApiResult<Ticket>> {
  return request<Ticket>(`${ticketPath(id)}/status`, json('PATCH', { status, note }));
}

export async function assignTicket(id: string, agentId: string, note?: string): Promise<ApiResult<Ticket>> {
  return request<Ticket>(`${ticketPath(id)}/assign`, json('PATCH', { agentId, note }));
}

export async function addTicketComment(
  id: string,
  content: string,
  eventType = 'comment',
): Promise<ApiResult<TicketEvent>> {
  return postAction<TicketEvent>(`${ticketPath(id)}/comments`, { content, eventType });
}
