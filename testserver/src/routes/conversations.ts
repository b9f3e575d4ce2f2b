import { isoNanos } from '../data/clock';
import { badRequest, ok, type Reply } from '../envelope';
import type { Conversation, Message } from '../data/types';
import type { Router } from '../router';
import { authed, clockMs, oneOf, optionalText, queryOf, stamp, whole, type Caller, type Fields } from './access';
import { canSee, visibleConversation } from './conversationAccess';
import { conversationView, messageView } from './views';

const newestFirst = <T extends { updatedAt: string }>(a: T, b: T) => (a.updatedAt < b.updatedAt ? 1 : -1);
const isTrue = (value: unknown) => value === true || value === 'true';

/** Which conversations a list asks for, in the server's list vocabulary. */
function listFilter(caller: Caller, query: Fields): (conversation: Conversation) => boolean {
  const me = caller.agent.id;
  const view = oneOf(query, 'view', ['chat', 'recent', 'all'] as const, 'all');
  const status = oneOf(query, 'status', ['queue', 'active', 'closed', 'all'] as const, 'all');
  const visitorId = optionalText(query, 'visitorId');
  const dodavaviId = optionalText(query, 'dodavaviId');
  return (conversation) => {
    if (conversation.merchantId !== caller.agent.merchantId) return false;
    if (visitorId && conversation.visitorId !== visitorId) return false;
    if (dodavaviId && conversation.dodavaviId !== dodavaviId) return false;
    if (status !== 'all' && conversation.status !== status) return false;
    const mine = conversation.assignedAgentId === me && !conversation.hiddenFor.includes(me);
    if (view === 'chat') return mine && conversation.status !== 'queue' && !conversation.workbenchArchivedAt;
    if (view === 'recent') return mine && conversation.status === 'closed';
    return visitorId || dodavaviId ? true : canSee(caller, conversation);
  };
}

export function listConversations(caller: Caller, query: Fields): Reply {
  const limit = whole(query.limit, 20, 1, 100);
  const offset = whole(query.offset, 0, 0, 100000);
  const order = oneOf(query, 'order', ['DESC', 'ASC', 'desc', 'asc'] as const, 'DESC');
  oneOf(query, 'orderBy', ['updatedAt', 'createdAt', 'startedAt'] as const, 'updatedAt');
  const chosen = caller.state.data.conversations.filter(listFilter(caller, query)).sort(newestFirst);
  if (order.toUpperCase() === 'ASC') chosen.reverse();
  const items = chosen
    .slice(offset, offset + limit)
    .map((conversation) => conversationView(caller.state, conversation));
  return ok(isTrue(query.withTotal) ? { items, total: chosen.length, limit, offset } : items, '会话列表已加载');
}

const REPLY_WINDOW_MS = 48 * 3600000;
const WINDOWED_CHANNELS = new Set([
  'wechat',
  'official_account',
  'mini_program',
  'wecom',
  'douyin',
  'kuaishou',
  'redbook',
]);

/** Messaging channels accept replies for 48 hours after the visitor's last message; web chats always. */
export function replyState(caller: Caller, id: string): Reply {
  const conversation = visibleConversation(caller, id);
  if (!WINDOWED_CHANNELS.has(conversation.channel)) {
    return ok({ applicable: false, deliveryMode: 'realtime', allowed: true }, '会话回复状态已加载');
  }
  const last = Date.parse(conversation.lastVisitorMessageAt);
  const until = Number.isFinite(last) ? last + REPLY_WINDOW_MS : 0;
  const allowed = until > clockMs(caller.state);
  return ok(
    {
      applicable: true,
      deliveryMode: 'channel',
      allowed,
      replyAllowedUntil: until ? isoNanos(until) : '',
      trigger: 'visitor_message',
      reason: allowed ? '' : '访客 48 小时内未发言，暂不能回复',
    },
    '会话回复状态已加载',
  );
}

function messagesOf(caller: Caller, conversationId: string): Message[] {
  return caller.state.data.messages.filter((message) => message.conversationId === conversationId);
}

const newestMessageFirst = (a: Message, b: Message) => (a.sentAt < b.sentAt ? 1 : -1);

function listMessages(caller: Caller, query: Fields): Reply {
  const conversationId = optionalText(query, 'conversationId');
  if (!conversationId) return badRequest('conversationId不能为空', 'MISSING_FIELD');
  visibleConversation(caller, conversationId);
  const limit = whole(query.limit, 20, 1, 200);
  const offset = whole(query.offset, 0, 0, 100000);
  const type = optionalText(query, 'messageType');
  const order = oneOf(query, 'order', ['DESC', 'ASC'] as const, 'DESC');
  const chosen = messagesOf(caller, conversationId)
    .filter((message) => !type || message.messageType === type)
    .sort(newestMessageFirst);
  if (order === 'ASC') chosen.reverse();
  return ok(chosen.slice(offset, offset + limit).map((message) => messageView(caller.state, message)));
}

/** History pages of a fixed snapshot; the cursor is the position of the next page. */
function listHistory(caller: Caller, id: string, query: Fields): Reply {
  visibleConversation(caller, id);
  const snapshotAt = optionalText(query, 'snapshotAt') || stamp(caller.state);
  const pageSize = whole(query.pageSize ?? query.limit, 10, 1, 100);
  const cursor = optionalText(query, 'cursor');
  if (cursor && !/^p\d+$/.test(cursor)) return badRequest('cursor无效', 'INVALID_FIELD');
  const start = cursor ? Number(cursor.slice(1)) : (whole(query.page, 1, 1, 10000) - 1) * pageSize;
  const keyword = optionalText(query, 'keyword');
  const type = optionalText(query, 'messageType');
  const startAt = optionalText(query, 'startAt');
  const endAt = optionalText(query, 'endAt');
  const chosen = messagesOf(caller, id)
    .filter((message) => message.sentAt <= snapshotAt)
    .filter((message) => !keyword || `${message.content}${message.contentHtml}`.includes(keyword))
    .filter((message) => !type || message.messageType === type)
    .filter((message) => (!startAt || message.sentAt >= startAt) && (!endAt || message.sentAt <= endAt))
    .sort(newestMessageFirst);
  const items = chosen.slice(start, start + pageSize).map((message) => messageView(caller.state, message));
  const hasMore = start + items.length < chosen.length;
  return ok({
    items,
    total: chosen.length,
    hasMore,
    snapshotAt,
    nextCursor: hasMore ? `p${start + items.length}` : '',
  });
}

function listRatings(caller: Caller, query: Fields): Reply {
  const conversationId = optionalText(query, 'conversationId');
  const limit = whole(query.limit, 20, 1, 100);
  const ratings = caller.state.data.ratings
    .filter((rating) => {
      const conversation = caller.state.data.conversations.find((candidate) => candidate.id === rating.conversationId);
      return (
        conversation && canSee(caller, conversation) && (!conversationId || rating.conversationId === conversationId)
      );
    })
    .sort((a, b) => (a.createdAt < b.createdAt ? 1 : -1));
  return ok(ratings.slice(0, limit));
}

export function conversationRoutes(router: Router): Router {
  return router
    .add(
      'GET',
      '/api/ondaro/conversations',
      authed((context, caller) => listConversations(caller, queryOf(context))),
    )
    .add(
      'GET',
      '/api/ondaro/conversations/:id',
      authed((context, caller) =>
        ok(conversationView(caller.state, visibleConversation(caller, context.params.id ?? ''))),
      ),
    )
    .add(
      'GET',
      '/api/ondaro/conversations/:id/reply-state',
      authed((context, caller) => replyState(caller, context.params.id ?? '')),
    )
    .add(
      'GET',
      '/api/ondaro/messages',
      authed((context, caller) => listMessages(caller, queryOf(context))),
    )
    .add(
      'GET',
      '/api/ondaro/conversations/:id/messages/history',
      authed((context, caller) => listHistory(caller, context.params.id ?? '', queryOf(context))),
    )
    .add(
      'GET',
      '/api/ondaro/resources/ratings',
      authed((context, caller) => listRatings(caller, queryOf(context))),
    );
}
