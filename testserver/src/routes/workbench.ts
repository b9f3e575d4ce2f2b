import type { Agent } from '../data/types';
import { ok, type Reply } from '../envelope';
import type { Router } from '../router';
import type { ServerState } from '../state';
import { authed, bodyOf, oneOf, queryOf, textList, whole, type Caller, type Fields } from './access';
import { agentPresence } from './agents';

const ownOrNobody = (owner: string, agent: Agent) => !owner || owner === agent.id;

export function workbenchStats({ state, agent }: Caller): Fields {
  const { data } = state;
  const conversations = data.conversations.filter((conversation) => conversation.merchantId === agent.merchantId);
  const agents = data.agents.filter((other) => other.merchantId === agent.merchantId);
  return {
    visitors: data.visitors.filter((visitor) => visitor.online).length,
    bots: 0,
    queue: conversations.filter((conversation) => conversation.status === 'queue').length,
    activeConv: conversations.filter((conversation) => conversation.status === 'active').length,
    onlineAgents: agents.filter((other) => other.status !== 'offline').length,
    totalAgents: agents.length,
    avgWaitSeconds: 42,
    maxWaitSeconds: 180,
    firstResponseSeconds: 25,
  };
}

/** The caller's counters, flat as the badges command answers them. */
export function badgeCounts({ state, agent }: Caller) {
  const { data } = state;
  const conversationUnreadCount = data.conversations
    .filter((conversation) => conversation.assignedAgentId === agent.id && conversation.status === 'active')
    .reduce((sum, conversation) => sum + conversation.unreadCount, 0);
  const offlineUnreadCount = data.offlineMessages.filter(
    (message) => message.status === 'unread' && ownOrNobody(message.handledByAgentId, agent),
  ).length;
  const openTickets = data.tickets.filter(
    (ticket) => ticket.status !== 'closed' && ownOrNobody(ticket.assignedAgentId, agent),
  );
  return {
    conversationUnreadCount,
    offlineUnreadCount,
    ticketOpenCount: openTickets.length,
    ticketTodoCount: openTickets.filter((ticket) => ticket.status === 'open' && ticket.assignedAgentId === agent.id)
      .length,
  };
}

/** The bootstrap's badges carry the menu form as well. */
export function workbenchSnapshot(caller: Caller): Fields {
  const counts = badgeCounts(caller);
  return {
    stats: workbenchStats(caller),
    badges: {
      ...counts,
      menu: {
        workbench: counts.conversationUnreadCount,
        messages: counts.offlineUnreadCount,
        tickets: counts.ticketOpenCount,
      },
    },
    presence: caller.state.data.agents
      .filter((other) => other.merchantId === caller.agent.merchantId)
      .map((other) => agentPresence(caller.state, other)),
  };
}

function systemMessages(state: ServerState, agent: Agent) {
  return state.data.systemMessages
    .filter((message) => message.merchantId === agent.merchantId)
    .sort((a, b) => (a.receivedAt < b.receivedAt ? 1 : -1));
}

export function listSystemMessages({ state, agent }: Caller, query: Fields): Reply {
  const status = oneOf(query, 'status', ['all', 'unread', 'read'] as const, 'all');
  const limit = whole(query.limit, 30, 1, 100);
  const offset = whole(query.offset, 0, 0, 100000);
  const all = systemMessages(state, agent).map((message) => {
    const unread = !message.readBy.includes(agent.id);
    return {
      id: message.id,
      title: message.title,
      content: message.content,
      receivedAt: message.receivedAt,
      unread,
      status: unread ? 'unread' : 'read',
    };
  });
  const chosen = status === 'all' ? all : all.filter((message) => message.status === status);
  const items = chosen.slice(offset, offset + limit);
  return ok({
    items,
    unreadCount: all.filter((message) => message.unread).length,
    hasMore: offset + items.length < chosen.length,
    total: chosen.length,
  });
}

/** Marks the given system messages read; an empty list marks all of them. */
function markSystemMessagesRead({ state, agent }: Caller, body: Fields): Reply {
  const ids = textList(body, 'ids');
  const messages = systemMessages(state, agent).filter((message) => ids.length === 0 || ids.includes(message.id));
  let updatedCount = 0;
  for (const message of messages) {
    if (message.readBy.includes(agent.id)) continue;
    message.readBy.push(agent.id);
    updatedCount += 1;
  }
  const unreadCount = systemMessages(state, agent).filter((message) => !message.readBy.includes(agent.id)).length;
  return ok({ updatedCount, unreadCount }, '已标记为已读');
}

export function workbenchRoutes(router: Router): Router {
  return router
    .add(
      'GET',
      '/api/ondaro/workbench/bootstrap',
      authed((_context, caller) => ok(workbenchSnapshot(caller))),
    )
    .add(
      'GET',
      '/api/ondaro/system-messages',
      authed((context, caller) => listSystemMessages(caller, queryOf(context))),
    )
    .add(
      'POST',
      '/api/ondaro/system-messages/read',
      authed((context, caller) => markSystemMessagesRead(caller, bodyOf(context))),
    );
}
