import type { Attachment, Conversation, Message, Visitor } from '../data/types';
import type { ServerState } from '../state';
import { badRequest } from '../envelope';
import { conflict, found, newId, stamp } from '../routes/access';
import {
  announceConversation,
  announceMessage,
  announceMessageUpdate,
  announceRating,
  announceTyping,
  announceVisitor,
  concernedAgents,
  merchantAgents,
} from '../routes/conversationFrames';
import { storeMessage } from '../routes/messageStore';

/**
 * What the visitor side does to the data set (the chat widget's visitors, scripted by the
 * control API and the simulator): each change stores its records and sends the agents
 * concerned the frame the platform would.
 */

export interface VisitorMessageInput {
  messageType: Message['messageType'];
  content?: string;
  contentHtml?: string;
  attachments?: Attachment[];
}

export interface ArrivalInput {
  /** An existing visitor of the merchant; without one a new visitor arrives. */
  visitorId?: string;
  name?: string;
  channel?: string;
  city?: string;
  page?: string;
  merchantId?: string;
}

const VISITOR_TYPES = new Set(['text', 'image', 'voice', 'video', 'file']);
const DELIVERY_STATES = new Set(['pending', 'processing', 'accepted', 'received', 'read', 'failed']);
export const SITE = 'https://shop.velmora.demo';

const openConversationOf = (state: ServerState, visitorId: string) =>
  state.data.conversations.find(
    (conversation) => conversation.visitorId === visitorId && conversation.status !== 'closed',
  );

export function conversationOf(state: ServerState, id: string): Conversation {
  return found(
    state.data.conversations.find((conversation) => conversation.id === id),
    '会话',
  );
}

const visitorOf = (state: ServerState, id: string): Visitor =>
  found(
    state.data.visitors.find((visitor) => visitor.id === id),
    '访客',
  );

export function newVisitor(state: ServerState, input: ArrivalInput, merchantId: string): Visitor {
  const at = stamp(state);
  const page = `${SITE}${input.page ?? '/'}`;
  const visitor: Visitor = {
    id: newId(state, 'v'),
    merchantId,
    name: input.name ?? '',
    channel: input.channel ?? 'web',
    device: 'desktop',
    userAgent: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/124.0 Safari/537.36',
    city: input.city ?? '',
    source: '直接访问',
    currentPage: page,
    pageTitle: `Velmora · ${input.page ?? '/'}`,
    referrer: '',
    searchEngine: '',
    entryKeyword: '',
    email: '',
    phone: '',
    wechat: '',
    remark: '',
    tags: [],
    flagColor: '',
    flagUpdatedAt: '',
    online: true,
    status: 'chatting',
    lastSeenAt: at,
    createdAt: at,
    updatedAt: at,
    widgetStyleId: 'style-default',
    dodavaviId: '',
    displayName: '',
    displayNameUpdatedAt: '',
    pages: [{ url: page, title: `Velmora · ${input.page ?? '/'}`, at }],
    legacyForm: false,
  };
  state.data.visitors.push(visitor);
  return visitor;
}

/**
 * A visitor opens the chat: a new conversation waits in the queue ("conversation.new" to every
 * agent of the merchant). A visitor who already has an open conversation is refused.
 */
export function visitorArrives(state: ServerState, input: ArrivalInput = {}): Conversation {
  const merchantId = input.merchantId ?? state.data.merchants[0]?.id ?? '';
  const visitor = input.visitorId ? visitorOf(state, input.visitorId) : newVisitor(state, input, merchantId);
  if (openConversationOf(state, visitor.id)) throw conflict('访客已有进行中的会话', 'CONVERSATION_OPEN');
  const at = stamp(state);
  Object.assign(visitor, { online: true, status: 'chatting', lastSeenAt: at, updatedAt: at });
  const conversation = newConversationRecord(state, visitor, { status: 'queue', assignedAgentId: '', at });
  state.data.conversations.push(conversation);
  announceConversation(state, 'conversation.new', conversation);
  return conversation;
}

function requireOpen(conversation: Conversation): void {
  if (conversation.status === 'closed') throw conflict('会话已结束', 'CONVERSATION_CLOSED');
}

/** The visitor writes: stored, counted unread, and sent as "message.new" (or "queue.updated"). */
export function visitorWrites(state: ServerState, conversationId: string, input: VisitorMessageInput): Message {
  const conversation = conversationOf(state, conversationId);
  requireOpen(conversation);
  if (!VISITOR_TYPES.has(input.messageType)) throw badRequest('messageType无效', 'INVALID_FIELD');
  const attachments = input.attachments ?? [];
  if (input.messageType === 'text' && !input.content?.trim() && !input.contentHtml?.trim()) {
    throw badRequest('消息内容不能为空', 'EMPTY_MESSAGE');
  }
  if (input.messageType !== 'text' && attachments.length === 0) throw badRequest('缺少附件', 'MISSING_ATTACHMENT');
  const visitor = visitorOf(state, conversation.visitorId);
  const message = storeMessage(state, conversation, {
    senderType: 'visitor',
    senderId: visitor.id,
    senderName: visitor.displayName || visitor.name || '访客',
    messageType: input.messageType,
    content: input.content ?? '',
    contentHtml: input.contentHtml ?? '',
    attachments,
  });
  conversation.unreadCount += 1;
  visitor.lastSeenAt = message.sentAt;
  announceMessage(state, conversation, message);
  return message;
}

/** The visitor's typing preview; empty content ends it. */
export function visitorTypes(state: ServerState, conversationId: string, content: string): void {
  const conversation = conversationOf(state, conversationId);
  requireOpen(conversation);
  announceTyping(state, conversation, content);
}

/**
 * The visitor closes the chat. A conversation still queued ends ("conversation.closed" to the
 * queue's agents); an assigned one stays open for its agent, who sees the visitor go off line.
 */
export function visitorLeaves(state: ServerState, conversationId: string): Conversation {
  const conversation = conversationOf(state, conversationId);
  const visitor = visitorOf(state, conversation.visitorId);
  const concerned = concernedAgents(state, conversation);
  const at = stamp(state);
  if (conversation.status === 'queue') {
    Object.assign(conversation, { status: 'closed', closedAt: at, updatedAt: at, unreadCount: 0 });
    announceConversation(state, 'conversation.closed', conversation, concerned);
  }
  Object.assign(visitor, { online: false, status: 'offline', lastSeenAt: at, updatedAt: at });
  announceVisitor(state, visitor, concerned);
  return conversation;
}

/** The visitor answers a rating invitation. */
export function visitorRates(state: ServerState, conversationId: string, score: number, comment = '') {
  const conversation = conversationOf(state, conversationId);
  if (!Number.isInteger(score) || score < 1 || score > 5) throw badRequest('score 必须是 1–5 的整数', 'INVALID_FIELD');
  if (!conversation.ratingInvitedAt) throw conflict('客服尚未邀请评价', 'RATING_NOT_INVITED');
  const rating = {
    id: newId(state, 'rating'),
    conversationId: conversation.id,
    score,
    comment,
    createdAt: stamp(state),
  };
  state.data.ratings = state.data.ratings.filter((known) => known.conversationId !== conversation.id);
  state.data.ratings.push(rating);
  announceRating(state, conversation, rating);
  return rating;
}

/** The platform's routing hands a queued conversation to an agent ("conversation.assigned"). */
export function assignQueued(state: ServerState, conversationId: string, agentId: string): Conversation {
  const conversation = conversationOf(state, conversationId);
  const agent = found(
    state.data.agents.find((candidate) => candidate.id === agentId && candidate.merchantId === conversation.merchantId),
    '客服',
  );
  if (conversation.status !== 'queue') throw conflict('会话不在排队中', 'CONVERSATION_NOT_QUEUED');
  Object.assign(conversation, { status: 'active', assignedAgentId: agent.id, updatedAt: stamp(state) });
  announceConversation(state, 'conversation.assigned', conversation, merchantAgents(state, conversation.merchantId));
  return conversation;
}

/**
 * The messaging channel reports how far it carried an agent's message; each report raises the
 * delivery version ("message.updated" with `delivery`).
 */
export function reportDelivery(state: ServerState, messageId: string, deliveryState: string): Message {
  const message = found(
    state.data.messages.find((candidate) => candidate.id === messageId),
    '消息',
  );
  if (!DELIVERY_STATES.has(deliveryState)) throw badRequest('state无效', 'INVALID_FIELD');
  if (message.senderType !== 'agent') throw badRequest('只有客服消息有送达记录', 'INVALID_FIELD');
  const at = stamp(state);
  const version = (message.delivery?.version ?? 0) + 1;
  message.delivery = {
    state: deliveryState,
    version,
    provider: message.delivery?.provider ?? 'channel',
    ...(deliveryState === 'accepted' ? { acceptedAt: at } : {}),
    ...(deliveryState === 'received' ? { receivedAt: at } : {}),
    ...(deliveryState === 'read' ? { readAt: at } : {}),
    ...(deliveryState === 'failed' ? { errorCode: 'CHANNEL_REJECTED', error: '渠道拒收', retryable: true } : {}),
  };
  if (deliveryState === 'failed') message.status = 'failed';
  announceMessageUpdate(state, conversationOf(state, message.conversationId), message);
  return message;
}

/** A new conversation of the visitor, as both a visitor's arrival and an agent's start open it. */
export function newConversationRecord(
  state: ServerState,
  visitor: Visitor,
  { status, assignedAgentId, at }: { status: Conversation['status']; assignedAgentId: string; at: string },
): Conversation {
  return {
    id: newId(state, 'c'),
    merchantId: visitor.merchantId,
    visitorId: visitor.id,
    dodavaviId: visitor.dodavaviId,
    channel: visitor.channel,
    source: visitor.source,
    status,
    assignedAgentId,
    startedAt: at,
    createdAt: at,
    updatedAt: at,
    closedAt: '',
    lastVisitorMessageAt: '',
    lastAgentReplyAt: '',
    unreadCount: 0,
    tags: [],
    notes: [],
    priority: 0,
    ratingInvitedAt: '',
    workbenchArchivedAt: '',
    hiddenFor: [],
    widgetStyleId: visitor.widgetStyleId,
    blocked: false,
    legacyForm: false,
  };
}
