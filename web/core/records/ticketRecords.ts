import type { Ticket, TicketEvent } from '../api/client/tickets';
import { hasImage, hasVideo, htmlToText } from '../text/richText';
import { formatMonthDayTime } from '../text/time';
import { TicketStatusMeta, type TicketDisplayStatus } from '../tables/statusTables';
import { isRecord, textOf } from './readers';

export interface TicketItem {
  id: string;
  title: string;
  content: string;
  contentText: string;
  status: TicketDisplayStatus;
  rawStatus: string;
  priority: string;
  source: string;
  conversationId?: string;
  offlineMessageId?: string;
  ownerId?: string;
  createdAt: string;
  updatedAt: string;
  closedAt: string;
  handled: boolean;
}

export type TicketEventType = 'created' | 'status' | 'assign' | 'internal_note' | 'update' | 'comment';

export interface TicketEventItem {
  id: string;
  eventType: TicketEventType;
  content: string;
  agentName: string;
  fromStatus?: TicketDisplayStatus;
  toStatus?: TicketDisplayStatus;
  fromAgentName?: string;
  toAgentName?: string;
  createdAt: string;
}

const PROCESSING = new Set(['processing', 'waiting_dodavavi', 'waiting_collab', 'resolved']);

export function toTicketDisplayStatus(status: unknown): TicketDisplayStatus {
  const value = textOf(status).toLowerCase();
  if (value === 'closed') return 'closed';
  return PROCESSING.has(value) ? 'processing' : 'open';
}

export const formatTicketTime = (value: unknown) => (textOf(value) ? formatMonthDayTime(textOf(value), '-') : '-');

const PRIORITY_LABELS: Readonly<Record<string, string>> = { urgent: '紧急', high: '高', low: '低' };
export const priorityLabel = (priority: unknown) => PRIORITY_LABELS[textOf(priority)] ?? '普通';

function summaryText(html: string): string {
  const plain = htmlToText(html).trim();
  if (plain) return plain;
  if (hasImage(html)) return '[图片]';
  if (hasVideo(html)) return '[视频]';
  return '暂无内容';
}

export function toTicketItem(ticket: Ticket): TicketItem {
  const content = textOf(ticket.content) || textOf(ticket.description);
  const status = toTicketDisplayStatus(ticket.status);
  const offlineMessageId = textOf(ticket.offlineMessageId) || undefined;
  const conversationId = textOf(ticket.conversationId) || undefined;
  return {
    id: textOf(ticket.id),
    title: textOf(ticket.title) || '未命名工单',
    content,
    contentText: summaryText(content),
    status,
    rawStatus: textOf(ticket.status),
    priority: textOf(ticket.priority) || 'normal',
    source: offlineMessageId ? '离线留言' : conversationId ? '会话' : '手动',
    conversationId,
    offlineMessageId,
    ownerId: textOf(ticket.assignedAgentId) || textOf(ticket.assigned_agent_id) || undefined,
    createdAt: formatTicketTime(ticket.createdAt),
    updatedAt: formatTicketTime(textOf(ticket.updatedAt) || textOf(ticket.createdAt)),
    closedAt: formatTicketTime(ticket.closedAt),
    handled: status === 'closed' || ticket.handled === true,
  };
}

const EVENT_TYPES = new Set<TicketEventType>(['created', 'status', 'assign', 'internal_note', 'update']);

export function toTicketEventItem(event: TicketEvent): TicketEventItem {
  const type = textOf(event.eventType) as TicketEventType;
  const statusOrUnset = (value: unknown) => (textOf(value) ? toTicketDisplayStatus(value) : undefined);
  return {
    id: textOf(event.id),
    eventType: EVENT_TYPES.has(type) ? type : 'comment',
    content: textOf(event.content),
    agentName: textOf(event.agentName) || '系统',
    fromStatus: statusOrUnset(event.fromStatus),
    toStatus: statusOrUnset(event.toStatus),
    fromAgentName: textOf(event.fromAgentName) || undefined,
    toAgentName: textOf(event.toAgentName) || undefined,
    createdAt: formatTicketTime(event.createdAt),
  };
}

const statusText = (status: TicketDisplayStatus | undefined) => (status ? TicketStatusMeta[status].text : '-');

export function ticketEventLabel(event: TicketEventItem): string {
  switch (event.eventType) {
    case 'created':
      return '创建工单';
    case 'status':
      return `状态 ${statusText(event.fromStatus)} \u2192 ${statusText(event.toStatus)}`;
    case 'assign':
      return `分配 ${event.fromAgentName || '未分配'} \u2192 ${event.toAgentName || '未分配'}`;
    case 'update':
      return '更新工单信息';
    case 'internal_note':
      return '内部备注';
    default:
      return '跟进记录';
  }
}

export function ticketListRows(answer: unknown): Ticket[] {
  const list = Array.isArray(answer)
    ? answer
    : isRecord(answer)
      ? Array.isArray(answer.items)
        ? answer.items
        : Array.isArray(answer.rows)
          ? answer.rows
          : []
      : [];
  return list.filter(isRecord) as Ticket[];
}

export function pickTicketRecord(answer: unknown, fallback?: Ticket): Ticket | undefined {
  if (!isRecord(answer)) return fallback;
  if (isRecord(answer.ticket)) return answer.ticket as Ticket;
  if (isRecord(answer.item)) return answer.item as Ticket;
  return answer as Ticket;
}
