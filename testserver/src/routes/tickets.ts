import type { Ticket, TicketEvent } from '../data/types';
import { badRequest, ok, type Reply } from '../envelope';
import type { Router } from '../router';
import type { ServerState } from '../state';
import {
  agentName,
  authed,
  bodyOf,
  found,
  newId,
  oneOf,
  optionalText,
  queryOf,
  refuse,
  requireText,
  stamp,
  whole,
  type Caller,
  type Fields,
} from './access';
import { announceTicket, ticketAudience } from './ticketFrames';
import { withoutEmpty } from './views';

const PRIORITIES = ['low', 'normal', 'high', 'urgent'] as const;
const STATUSES = ['open', 'processing', 'waiting_dodavavi', 'waiting_collab', 'resolved', 'closed'] as const;

export function ticketView(state: ServerState, ticket: Ticket): Fields {
  return withoutEmpty({ ...ticket, assignedAgentName: agentName(state, ticket.assignedAgentId) });
}

function eventView(event: TicketEvent): Fields {
  return withoutEmpty({ ...event });
}

function addEvent(caller: Caller, ticket: Ticket, fields: Partial<TicketEvent>): TicketEvent {
  const event: TicketEvent = {
    id: newId(caller.state, 'te'),
    ticketId: ticket.id,
    eventType: 'comment',
    content: '',
    agentId: caller.agent.id,
    agentName: caller.agent.name,
    fromStatus: '',
    toStatus: '',
    fromAgentName: '',
    toAgentName: '',
    createdAt: stamp(caller.state),
    ...fields,
  };
  caller.state.data.ticketEvents.push(event);
  ticket.updatedAt = event.createdAt;
  return event;
}

function assignee(caller: Caller, agentId: string): string {
  if (!agentId) return '';
  const agent = caller.state.data.agents.find(
    (candidate) => candidate.id === agentId && candidate.merchantId === caller.agent.merchantId,
  );
  if (!agent) throw badRequest('指派的客服不存在', 'INVALID_ASSIGNEE');
  return agent.id;
}

/** A new ticket from a conversation, an offline message or by hand. */
export function createTicket(caller: Caller, body: Fields, links: Partial<Ticket>): Reply {
  const title = requireText(body, 'title', '工单标题').trim();
  if (title.length > 100) return badRequest('工单标题不能超过 100 个字', 'INVALID_FIELD');
  const content = optionalText(body, 'content');
  const priority = oneOf(body, 'priority', PRIORITIES, 'normal');
  const at = stamp(caller.state);
  const ticket: Ticket = {
    id: newId(caller.state, 't'),
    merchantId: caller.agent.merchantId,
    title,
    content,
    status: 'open',
    priority,
    assignedAgentId: assignee(caller, optionalText(body, 'assignedAgentId')),
    createdByAgentId: caller.agent.id,
    conversationId: '',
    offlineMessageId: '',
    visitorId: '',
    createdAt: at,
    updatedAt: at,
    closedAt: '',
    ...links,
  };
  caller.state.data.tickets.push(ticket);
  addEvent(caller, ticket, { eventType: 'created', content: title });
  if (ticket.assignedAgentId)
    addEvent(caller, ticket, { eventType: 'assign', toAgentName: agentName(caller.state, ticket.assignedAgentId) });
  announceTicket(caller.state, 'ticket.created', ticket);
  return ok(ticketView(caller.state, ticket), '工单已创建');
}

/** Lists hold every agent's tickets; the client keeps its own and unowned ones. */
function listTickets(caller: Caller, query: Fields): Reply {
  const limit = whole(query.limit, 20, 1, 100);
  const visitorId = optionalText(query, 'visitorId');
  const tickets = caller.state.data.tickets
    .filter((ticket) => ticket.merchantId === caller.agent.merchantId && (!visitorId || ticket.visitorId === visitorId))
    .sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : -1));
  return ok(tickets.slice(0, limit).map((ticket) => ticketView(caller.state, ticket)));
}

/** One ticket: another agent's is refused; unowned ones are open to everyone. */
function visibleTicket(caller: Caller, id: string): Ticket {
  const ticket = found(
    caller.state.data.tickets.find(
      (candidate) => candidate.id === id && candidate.merchantId === caller.agent.merchantId,
    ),
    '工单',
  );
  if (ticket.assignedAgentId && ticket.assignedAgentId !== caller.agent.id && !caller.agent.isOwner) {
    refuse('该工单已指派给其他客服');
  }
  return ticket;
}

function thread(caller: Caller, id: string): Reply {
  const ticket = visibleTicket(caller, id);
  const events = caller.state.data.ticketEvents.filter((event) => event.ticketId === ticket.id).map(eventView);
  return ok({ ticket: ticketView(caller.state, ticket), events });
}

function changeStatus(caller: Caller, id: string, body: Fields): Reply {
  const ticket = visibleTicket(caller, id);
  const status = oneOf(body, 'status', STATUSES);
  const note = optionalText(body, 'note');
  if (status !== ticket.status) {
    addEvent(caller, ticket, { eventType: 'status', fromStatus: ticket.status, toStatus: status, content: note });
    ticket.status = status as Ticket['status'];
    ticket.closedAt = status === 'closed' ? ticket.updatedAt : '';
    announceTicket(caller.state, 'ticket.status.updated', ticket);
  }
  return ok(ticketView(caller.state, ticket), '工单状态已更新');
}

function assign(caller: Caller, id: string, body: Fields): Reply {
  const ticket = visibleTicket(caller, id);
  const agentId = assignee(caller, requireText(body, 'agentId', '客服'));
  if (agentId !== ticket.assignedAgentId) {
    addEvent(caller, ticket, {
      eventType: 'assign',
      fromAgentName: agentName(caller.state, ticket.assignedAgentId),
      toAgentName: agentName(caller.state, agentId),
      content: optionalText(body, 'note'),
    });
    const before = ticketAudience(caller.state, ticket);
    ticket.assignedAgentId = agentId;
    announceTicket(caller.state, 'ticket.assigned', ticket, before);
  }
  return ok(ticketView(caller.state, ticket), '工单已指派');
}

function comment(caller: Caller, id: string, body: Fields): Reply {
  const ticket = visibleTicket(caller, id);
  const content = requireText(body, 'content', '跟进内容');
  const eventType = oneOf(body, 'eventType', ['comment', 'internal_note'] as const, 'comment');
  const event = addEvent(caller, ticket, { eventType, content });
  announceTicket(caller.state, 'ticket.updated', ticket);
  return ok(eventView(event), '跟进已添加');
}

export function ticketRoutes(router: Router): Router {
  const id = (params: Record<string, string>) => params.id ?? '';
  return router
    .add(
      'GET',
      '/api/ondaro/tickets',
      authed((context, caller) => listTickets(caller, queryOf(context))),
    )
    .add(
      'GET',
      '/api/ondaro/tickets/:id',
      authed((context, caller) => ok(ticketView(caller.state, visibleTicket(caller, id(context.params))))),
    )
    .add(
      'GET',
      '/api/ondaro/tickets/:id/thread',
      authed((context, caller) => thread(caller, id(context.params))),
    )
    .add(
      'PATCH',
      '/api/ondaro/tickets/:id/status',
      authed((context, caller) => changeStatus(caller, id(context.params), bodyOf(context))),
    )
    .add(
      'PATCH',
      '/api/ondaro/tickets/:id/assign',
      authed((context, caller) => assign(caller, id(context.params), bodyOf(context))),
    )
    .add(
      'POST',
      '/api/ondaro/tickets/:id/comments',
      authed((context, caller) => comment(caller, id(context.params), bodyOf(context))),
    );
}
