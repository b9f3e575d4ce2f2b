import type { AgentPresence } from '../../../core/presence/presenceRecords';
import type { TicketItem } from '../../../core/records/ticketRecords';
import { AgentStatusMeta, type AgentStatus, type TicketDisplayStatus } from '../../../core/tables/statusTables';
import { trimmedString } from '../../../core/records/readers';

export type TicketStatusFilter = 'all' | TicketDisplayStatus;

export const TICKET_PERMISSIONS = {
  assign: 'dodavavi:ticket:assign',
  status: 'dodavavi:ticket:status',
  comment: 'dodavavi:ticket:comment',
} as const;

export interface AssigneeCandidate {
  label: string;
  value: string;
  disabled: boolean;
}

/** Tickets of the agent or of nobody: the only ones listed and acted on here. */
export function belongsToAgent(ticket: Pick<TicketItem, 'ownerId'>, agentId: string | undefined): boolean {
  return Boolean(agentId) && (!ticket.ownerId || ticket.ownerId === agentId);
}

export function ownerLabel(ticket: Pick<TicketItem, 'ownerId'>, agents: readonly AgentPresence[]): string {
  if (!ticket.ownerId) return '未分配';
  return trimmedString(agents.find((agent) => trimmedString(agent.id) === ticket.ownerId)?.name) || '已分配坐席';
}

/** The search matches as typed: not trimmed, case-sensitive. */
export function visibleTickets(
  tickets: readonly TicketItem[],
  agentId: string | undefined,
  filter: TicketStatusFilter,
  search: string,
  agents: readonly AgentPresence[],
): TicketItem[] {
  return tickets.filter(
    (ticket) =>
      belongsToAgent(ticket, agentId) &&
      (filter === 'all' || ticket.status === filter) &&
      (!search ||
        [ticket.title, ticket.contentText, ticket.source, ownerLabel(ticket, agents)].some((text) =>
          text.includes(search),
        )),
  );
}

const UNAVAILABLE = new Set(['offline', 'away']);
const NO_COLLEAGUE: AssigneeCandidate = { label: '暂无其他可分配客服', value: '', disabled: true };

/** Colleagues a ticket may go to; offline and away ones are listed but not chosen. */
export function assigneeCandidates(agents: readonly AgentPresence[], agentId: string | undefined): AssigneeCandidate[] {
  const others = agents.filter((agent) => trimmedString(agent.id) && trimmedString(agent.id) !== agentId);
  if (others.length === 0) return [NO_COLLEAGUE];
  return others.map((agent) => {
    const status = trimmedString(agent.status);
    const statusText = AgentStatusMeta[status as AgentStatus]?.text ?? status;
    return {
      label: [trimmedString(agent.name), statusText].join(' · '),
      value: trimmedString(agent.id),
      disabled: UNAVAILABLE.has(status),
    };
  });
}

export const firstAvailable = (candidates: readonly AssigneeCandidate[]) =>
  candidates.find((candidate) => candidate.value && !candidate.disabled);

/** Why a confirmed choice cannot be sent, or nothing. */
export function assignChoiceRefusal(
  choice: string,
  agentId: string | undefined,
  candidates: readonly AssigneeCandidate[],
): string | undefined {
  if (choice === agentId) return '不能将工单分配给自己';
  if (!candidates.some((candidate) => candidate.value === choice && !candidate.disabled)) return '请选择其他在线客服';
  return undefined;
}

/** "重开" asks for "processing"; "处理" for "closed". */
export const requestedStatus = (ticket: Pick<TicketItem, 'status'>) =>
  ticket.status === 'closed' ? 'processing' : 'closed';
