import { dayStartUtc8 } from '../data/clock';
import { badRequest, ok, type Reply } from '../envelope';
import type { Router } from '../router';
import { authed, clockMs, oneOf, optionalText, queryOf, type Caller, type Fields } from './access';

const DAY_MS = 86400000;
const DATE = /^\d{4}-\d{2}-\d{2}$/;

/** The range's start and end in milliseconds; custom ranges are calendar dates in UTC+8. */
function rangeOf(caller: Caller, query: Fields): [number, number] {
  const range = oneOf(query, 'range', ['today', 'week', 'month', 'custom'] as const, 'today');
  const now = clockMs(caller.state);
  const today = dayStartUtc8(now);
  if (range === 'today') return [today, now];
  if (range === 'week') return [today - 6 * DAY_MS, now];
  if (range === 'month') return [today - 29 * DAY_MS, now];
  const startAt = optionalText(query, 'startAt');
  const endAt = optionalText(query, 'endAt');
  if (!DATE.test(startAt) || !DATE.test(endAt))
    throw badRequest('自定义范围需要 YYYY-MM-DD 格式的开始和结束日期', 'INVALID_RANGE');
  const start = Date.parse(`${startAt}T00:00:00+08:00`);
  const end = Date.parse(`${endAt}T23:59:59.999+08:00`);
  if (!Number.isFinite(start) || !Number.isFinite(end) || start > end)
    throw badRequest('日期范围无效', 'INVALID_RANGE');
  return [start, end];
}

/** The caller's own figures, counted from the data set; rates and the trend are demo figures. */
function overview(caller: Caller, query: Fields): Reply {
  const [start, end] = rangeOf(caller, query);
  const { data } = caller.state;
  const inRange = (time: string) => {
    const ms = Date.parse(time);
    return ms >= start && ms <= end;
  };
  const mine = data.conversations.filter((conversation) => conversation.assignedAgentId === caller.agent.id);
  const closed = mine.filter((conversation) => conversation.status === 'closed' && inRange(conversation.closedAt));
  const ids = new Set(mine.map((conversation) => conversation.id));
  const ratings = data.ratings.filter((rating) => ids.has(rating.conversationId));
  const ratingCounts = [5, 4, 3, 2, 1].map((score) => ratings.filter((rating) => rating.score === score).length);
  return ok({
    active: mine.filter((conversation) => conversation.status === 'active').length,
    queue: data.conversations.filter((conversation) => conversation.status === 'queue').length,
    closedToday: closed.length,
    messagesToday: data.messages.filter((message) => ids.has(message.conversationId) && inRange(message.sentAt)).length,
    ticketsOpen: data.tickets.filter(
      (ticket) => ticket.assignedAgentId === caller.agent.id && ticket.status !== 'closed',
    ).length,
    offlineNew: data.offlineMessages.filter((message) => message.status === 'unread' && inRange(message.createdAt))
      .length,
    avgResponseSeconds: 28,
    avgConversationMinutes: 7.5,
    satisfaction: ratings.length ? (ratingCounts[0]! / ratings.length) * 100 : 96.5,
    trend: [2, 4, 7, 9, 6, 5, 8, 10, 7, 4, 3, 1, 0, 0],
    ratingCounts,
    timeoutConversations: 1,
    transferredConversations: 2,
  });
}

export function reportRoutes(router: Router): Router {
  return router.add(
    'GET',
    '/api/ondaro/reports/overview',
    authed((context, caller) => overview(caller, queryOf(context))),
  );
}
