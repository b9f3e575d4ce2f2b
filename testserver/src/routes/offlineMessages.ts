import type { OfflineMessage } from '../data/types';
import { ok, type Reply } from '../envelope';
import type { Router } from '../router';
import { authed, bodyOf, found, oneOf, queryOf, refuse, whole, type Caller, type Fields } from './access';
import { createTicket } from './tickets';
import { withoutEmpty } from './views';

/** Lists hold every agent's messages; the client keeps its own and unowned ones. */
function list(caller: Caller, query: Fields): Reply {
  const limit = whole(query.limit, 20, 1, 100);
  const order = oneOf(query, 'order', ['DESC', 'ASC'] as const, 'DESC');
  const messages = caller.state.data.offlineMessages
    .filter((message) => message.merchantId === caller.agent.merchantId)
    .sort((a, b) => (a.createdAt < b.createdAt ? 1 : -1));
  if (order === 'ASC') messages.reverse();
  return ok(messages.slice(0, limit).map((message) => withoutEmpty({ ...message })));
}

function ownOrUnowned(caller: Caller, id: string): OfflineMessage {
  const message = found(
    caller.state.data.offlineMessages.find(
      (candidate) => candidate.id === id && candidate.merchantId === caller.agent.merchantId,
    ),
    '留言',
  );
  if (message.handledByAgentId && message.handledByAgentId !== caller.agent.id) refuse('该留言已由其他客服处理');
  return message;
}

function markRead(caller: Caller, id: string): Reply {
  const message = ownOrUnowned(caller, id);
  if (message.status === 'unread') message.status = 'read';
  message.handledByAgentId = caller.agent.id;
  return ok({ id: message.id, status: message.status, handledByAgentId: message.handledByAgentId }, '留言已处理');
}

export function offlineMessageRoutes(router: Router): Router {
  const O = '/api/ondaro/offline-messages';
  return router
    .add(
      'GET',
      O,
      authed((context, caller) => list(caller, queryOf(context))),
    )
    .add(
      'POST',
      `${O}/:id/read`,
      authed((context, caller) => (bodyOf(context), markRead(caller, context.params.id ?? ''))),
    )
    .add(
      'POST',
      `${O}/:id/tickets`,
      authed((context, caller) => {
        const message = ownOrUnowned(caller, context.params.id ?? '');
        return createTicket(caller, bodyOf(context), { offlineMessageId: message.id, visitorId: message.visitorId });
      }),
    );
}
