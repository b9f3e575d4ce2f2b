import type { Visitor } from '../data/types';
import { badRequest, ok, type Reply } from '../envelope';
import type { Router } from '../router';
import {
  authed,
  bodyOf,
  conflict,
  found,
  oneOf,
  optionalText,
  queryOf,
  requireText,
  stamp,
  textList,
  whole,
  type Caller,
  type Fields,
} from './access';
import { announceConversation, announceVisitor, merchantAgents } from './conversationFrames';
import { systemMessage } from './messageStore';
import { ticketView } from './tickets';
import { conversationView, presenceOf, visitorView } from './views';
import { visitorInvited } from '../visitors/browsing';
import { newConversationRecord } from '../visitors/visitorActions';

/** The client's rename dialog takes at most this many characters (its inline editor fewer). */
const VISITOR_NAME_LIMIT = 100;

const ONLINE_PAGE_SIZE = 5;
const FLAG_COLOURS = ['', 'red', 'orange', 'green', 'blue', 'purple', 'gray'] as const;

function visitorOf(caller: Caller, id: string): Visitor {
  return found(
    caller.state.data.visitors.find((visitor) => visitor.id === id && visitor.merchantId === caller.agent.merchantId),
    '访客',
  );
}

/** The online list in pages of five; the cursor names where the next page starts. */
export function onlineVisitors(caller: Caller, fields: Fields): Reply {
  const after = optionalText(fields, 'after');
  if (after && !/^o\d+$/.test(after)) return badRequest('after无效', 'INVALID_CURSOR');
  const start = after ? Number(after.slice(1)) : 0;
  const online = caller.state.data.visitors.filter(
    (visitor) => visitor.online && visitor.merchantId === caller.agent.merchantId,
  );
  const items = online.slice(start, start + ONLINE_PAGE_SIZE).map((visitor) => visitorView(caller.state, visitor));
  const next = start + items.length;
  return ok(
    { items, nextCursor: next < online.length ? `o${next}` : '', observedAt: stamp(caller.state) },
    '在线访客已加载',
  );
}

export function visitorPresence(caller: Caller, fields: Fields): Reply {
  const visitor = visitorOf(caller, requireText(fields, 'visitorId', '访客'));
  const presence = presenceOf(caller.state, visitor);
  return ok(
    {
      id: visitor.id,
      visitorId: visitor.id,
      visitorStatus: presence.status,
      status: presence.status,
      lastSeenAt: presence.lastSeenAt,
      visitorLastSeenAt: presence.lastSeenAt,
      visitorPresenceSource: presence.source,
      visitorPresenceUpdatedAt: presence.updatedAt,
      currentPage: visitor.currentPage,
    },
    '访客状态已加载',
  );
}

function invitable(visitor: Visitor): boolean {
  return visitor.online && visitor.status !== 'chatting' && visitor.status !== 'blocked';
}

function batchInvite(caller: Caller, body: Fields): Reply {
  const ids = textList(body, 'visitorIds', true);
  if (ids.length === 0) return badRequest('请选择要邀请的访客', 'MISSING_FIELD');
  const invited = ids.map((id) => visitorOf(caller, id)).filter(invitable);
  for (const visitor of invited) visitorInvited(caller.state, visitor);
  return ok({ invitedIds: invited.map((visitor) => visitor.id) }, `已向 ${invited.length} 位访客发送邀请`);
}

function invite(caller: Caller, id: string): Reply {
  const visitor = visitorOf(caller, id);
  if (!visitor.online) return conflict('访客已离线，无法邀请', 'VISITOR_OFFLINE');
  if (!invitable(visitor)) return conflict('访客正在会话中', 'VISITOR_CHATTING');
  visitorInvited(caller.state, visitor);
  return ok({ visitorId: visitor.id }, '邀请已发送');
}

/** Opens a conversation with the visitor for the caller, or answers the one it already has. */
function startConversation(caller: Caller, id: string): Reply {
  const visitor = visitorOf(caller, id);
  const open = caller.state.data.conversations.find(
    (conversation) => conversation.visitorId === visitor.id && conversation.status !== 'closed',
  );
  if (open && open.assignedAgentId && open.assignedAgentId !== caller.agent.id) {
    return conflict('访客正在与其他客服会话', 'CONVERSATION_TAKEN');
  }
  const at = stamp(caller.state);
  const conversation =
    open ?? newConversationRecord(caller.state, visitor, { status: 'active', assignedAgentId: caller.agent.id, at });
  if (!open) {
    caller.state.data.conversations.push(conversation);
    systemMessage(caller, conversation, `客服${caller.agent.name}发起了会话`);
    announceConversation(caller.state, 'conversation.new', conversation);
  } else if (open.status === 'queue') {
    open.status = 'active';
    open.assignedAgentId = caller.agent.id;
    announceConversation(caller.state, 'conversation.claimed', open, merchantAgents(caller.state, open.merchantId));
  }
  if (visitor.online) {
    Object.assign(visitor, { status: 'chatting', updatedAt: at });
    announceVisitor(caller.state, visitor);
  }
  return ok({ conversation: conversationView(caller.state, conversation) }, '会话已创建');
}

function saveRemark(caller: Caller, id: string, body: Fields): Reply {
  const visitor = visitorOf(caller, id);
  const remark = optionalText(body, 'remark');
  if (body.remark === undefined) return badRequest('remark不能为空', 'MISSING_FIELD');
  if (remark.length > 300) return badRequest('备注不能超过 300 个字', 'INVALID_FIELD');
  visitor.remark = remark;
  visitor.updatedAt = stamp(caller.state);
  return ok({ visitorId: visitor.id, remark }, '备注已保存');
}

function saveName(caller: Caller, id: string, body: Fields): Reply {
  const visitor = visitorOf(caller, id);
  const name = requireText(body, 'name', '访客名称').trim();
  if (name.length > VISITOR_NAME_LIMIT) {
    return badRequest(`访客名称不能超过 ${VISITOR_NAME_LIMIT} 个字`, 'INVALID_FIELD');
  }
  visitor.displayName = name;
  visitor.displayNameUpdatedAt = stamp(caller.state);
  visitor.updatedAt = visitor.displayNameUpdatedAt;
  announceVisitor(caller.state, visitor);
  return ok(
    {
      visitorId: visitor.id,
      visitorDisplayName: name,
      visitorIdentityUpdatedAt: visitor.displayNameUpdatedAt,
      updatedAt: visitor.updatedAt,
    },
    '访客名称已保存',
  );
}

function saveFlag(caller: Caller, id: string, body: Fields): Reply {
  const visitor = visitorOf(caller, id);
  if (typeof body.flagColor !== 'string') return badRequest('flagColor必须是文本', 'INVALID_FIELD');
  visitor.flagColor = oneOf(body, 'flagColor', FLAG_COLOURS);
  visitor.flagUpdatedAt = stamp(caller.state);
  announceVisitor(caller.state, visitor);
  return ok(
    { visitorId: visitor.id, flagColor: visitor.flagColor, visitorFlagUpdatedAt: visitor.flagUpdatedAt },
    '标记已保存',
  );
}

function trail(visitor: Visitor) {
  return visitor.pages
    .map((page, index) => ({
      id: `${visitor.id}-page-${index + 1}`,
      type: 'page_view',
      eventName: 'page.view',
      pageUrl: page.url,
      pageTitle: page.title,
      createdAt: page.at,
      ...page,
    }))
    .reverse();
}

function detail(caller: Caller, id: string): Reply {
  const visitor = visitorOf(caller, id);
  const { data } = caller.state;
  const conversations = data.conversations
    .filter((conversation) => conversation.visitorId === visitor.id)
    .sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : -1))
    .map((conversation) => conversationView(caller.state, conversation));
  const tickets = data.tickets.filter((ticket) => ticket.visitorId === visitor.id);
  return ok({
    visitor: visitorView(caller.state, visitor),
    conversationCount: conversations.length,
    latestConversation: conversations[0] ?? null,
    conversations,
    serviceRecords: conversations.map((conversation) => ({
      conversationId: conversation.id,
      agentId: conversation.assignedAgentId,
      startedAt: conversation.startedAt,
      closedAt: conversation.closedAt,
    })),
    tickets: tickets.map((ticket) => ticketView(caller.state, ticket)),
    ticketEvents: data.ticketEvents.filter((event) => tickets.some((ticket) => ticket.id === event.ticketId)),
    offlineMessages: data.offlineMessages.filter((message) => message.visitorId === visitor.id),
    timeline: trail(visitor),
  });
}

function timeline(caller: Caller, id: string, query: Fields): Reply {
  const visitor = visitorOf(caller, id);
  const view = oneOf(query, 'view', ['pages', 'events'] as const, 'events');
  const limit = whole(query.limit, 30, 1, 100);
  const cursor = optionalText(query, 'cursor');
  if (cursor && !/^e\d+$/.test(cursor)) return badRequest('cursor无效', 'INVALID_CURSOR');
  const start = cursor ? Number(cursor.slice(1)) : 0;
  const all = trail(visitor);
  const items = all.slice(start, start + limit);
  const more = start + items.length < all.length;
  return ok({ view, items, hasMore: more, nextCursor: more ? `e${start + items.length}` : '' });
}

export function visitorRoutes(router: Router): Router {
  const V = '/api/ondaro/visitors';
  const id = (params: Record<string, string>) => params.id ?? '';
  return router
    .add(
      'GET',
      `${V}/online`,
      authed((context, caller) => onlineVisitors(caller, queryOf(context))),
    )
    .add(
      'POST',
      `${V}/batch-invite`,
      authed((context, caller) => batchInvite(caller, bodyOf(context))),
    )
    .add(
      'POST',
      `${V}/:id/invite`,
      authed((context, caller) => (bodyOf(context), invite(caller, id(context.params)))),
    )
    .add(
      'POST',
      `${V}/:id/start-conversation`,
      authed((context, caller) => (bodyOf(context), startConversation(caller, id(context.params)))),
    )
    .add(
      'PATCH',
      `${V}/:id/remark`,
      authed((context, caller) => saveRemark(caller, id(context.params), bodyOf(context))),
    )
    .add(
      'PATCH',
      `${V}/:id/name`,
      authed((context, caller) => saveName(caller, id(context.params), bodyOf(context))),
    )
    .add(
      'PATCH',
      `${V}/:id/flag`,
      authed((context, caller) => saveFlag(caller, id(context.params), bodyOf(context))),
    )
    .add(
      'GET',
      `${V}/:id/detail`,
      authed((context, caller) => detail(caller, id(context.params))),
    )
    .add(
      'GET',
      `${V}/:id/timeline`,
      authed((context, caller) => timeline(caller, id(context.params), queryOf(context))),
    );
}
