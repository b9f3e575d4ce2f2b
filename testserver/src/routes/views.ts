import { isoNanos, nowMs } from '../data/clock';
import type { Conversation, Message, Visitor } from '../data/types';
import type { ServerState } from '../state';
import { agentName, type Fields } from './access';

/** Writes the given keys in snake_case, as older platform versions answer some records. */
export function snakeKeys(record: Fields, keys: ReadonlySet<string>): Fields {
  return Object.fromEntries(
    Object.entries(record).map(([key, value]) => [
      keys.has(key) ? key.replace(/[A-Z]/g, (letter) => `_${letter.toLowerCase()}`) : key,
      value,
    ]),
  );
}

/** Leaves out empty texts, which the platform does not send for unset fields. */
export function withoutEmpty(record: Fields): Fields {
  return Object.fromEntries(Object.entries(record).filter(([, value]) => value !== '' && value !== undefined));
}

const VISITOR_SNAKE = new Set([
  'visitorStatus',
  'lastSeenAt',
  'visitorPresenceSource',
  'visitorPresenceUpdatedAt',
  'currentPage',
  'avatarUrl',
  'userAgent',
  'createdAt',
  'updatedAt',
  'flagColor',
  'widgetStyleId',
]);

/**
 * A visitor on line is seen by the widget all the time: its presence follows the clock, or is
 * the time of its last step (arrival, page view) while that is more recent.
 */
export function presenceOf(state: ServerState, visitor: Visitor) {
  const heartbeat = nowMs(state.data.clock) - 5000;
  if (!visitor.online || Date.parse(visitor.lastSeenAt) >= heartbeat) {
    return { status: visitor.status, lastSeenAt: visitor.lastSeenAt, source: 'widget', updatedAt: visitor.lastSeenAt };
  }
  const seen = isoNanos(heartbeat, 1);
  return { status: visitor.status, lastSeenAt: seen, source: 'widget', updatedAt: seen };
}

export function visitorView(state: ServerState, visitor: Visitor): Fields {
  const presence = presenceOf(state, visitor);
  const view = withoutEmpty({
    id: visitor.id,
    name: visitor.name,
    visitorDisplayName: visitor.displayName,
    visitorIdentityUpdatedAt: visitor.displayNameUpdatedAt,
    visitorStatus: presence.status,
    lastSeenAt: presence.lastSeenAt,
    visitorPresenceSource: presence.source,
    visitorPresenceUpdatedAt: presence.updatedAt,
    avatarChannel: visitor.channel,
    channel: visitor.channel,
    source: visitor.source,
    device: visitor.device,
    userAgent: visitor.userAgent,
    city: visitor.city,
    currentPage: visitor.currentPage,
    pageTitle: visitor.pageTitle,
    referrer: visitor.referrer,
    searchEngine: visitor.searchEngine,
    entryKeyword: visitor.entryKeyword,
    email: visitor.email,
    phone: visitor.phone,
    wechat: visitor.wechat,
    remark: visitor.remark,
    flagColor: visitor.flagColor,
    visitorFlagUpdatedAt: visitor.flagUpdatedAt,
    widgetStyleId: visitor.widgetStyleId,
    dodavaviId: visitor.dodavaviId,
    lastAction: visitor.status === 'chatting' ? '正在会话' : `浏览 ${visitor.pageTitle}`,
    createdAt: visitor.createdAt,
    updatedAt: visitor.updatedAt,
  });
  view.tags = visitor.tags;
  return visitor.legacyForm ? snakeKeys(view, VISITOR_SNAKE) : view;
}

const CONVERSATION_SNAKE = new Set([
  'visitorId',
  'dodavaviId',
  'assignedAgentId',
  'startedAt',
  'closedAt',
  'createdAt',
  'updatedAt',
  'lastVisitorMessageAt',
  'lastAgentReplyAt',
  'widgetStyleId',
  'workbenchArchivedAt',
  'ratingInvitedAt',
  'noteTimeline',
  'visitorStatus',
  'visitorFlagColor',
]);

function lastMessageOf(state: ServerState, conversationId: string): Message | undefined {
  let last: Message | undefined;
  for (const message of state.data.messages) {
    if (message.conversationId === conversationId && message.status !== 'recalled') last = message;
  }
  return last;
}

export function conversationView(state: ServerState, conversation: Conversation): Fields {
  const visitor = state.data.visitors.find((candidate) => candidate.id === conversation.visitorId);
  const presence = visitor ? presenceOf(state, visitor) : undefined;
  const last = lastMessageOf(state, conversation.id);
  const rating = state.data.ratings.find((candidate) => candidate.conversationId === conversation.id);
  const view = withoutEmpty({
    id: conversation.id,
    merchantId: conversation.merchantId,
    visitorId: conversation.visitorId,
    dodavaviId: conversation.dodavaviId,
    channel: conversation.channel,
    source: conversation.source,
    status: conversation.status,
    assignedAgentId: conversation.assignedAgentId,
    assignedAgentName: agentName(state, conversation.assignedAgentId),
    startedAt: conversation.startedAt,
    createdAt: conversation.createdAt,
    updatedAt: conversation.updatedAt,
    closedAt: conversation.closedAt,
    lastVisitorMessageAt: conversation.lastVisitorMessageAt,
    lastAgentReplyAt: conversation.lastAgentReplyAt,
    unreadCount: conversation.unreadCount,
    priority: conversation.priority,
    ratingInvitedAt: conversation.ratingInvitedAt,
    workbenchArchivedAt: conversation.workbenchArchivedAt,
    widgetStyleId: conversation.widgetStyleId,
    visitorName: visitor?.name,
    // A name an agent gave the visitor; it outranks the name the visitor came with.
    visitorDisplayName: visitor?.displayName,
    visitorStatus: conversation.blocked ? 'blocked' : presence?.status,
    visitorLastSeenAt: presence?.lastSeenAt,
    visitorPresenceSource: presence?.source,
    visitorPresenceUpdatedAt: presence?.updatedAt,
    visitorCurrentPage: visitor?.currentPage,
    visitorFlagColor: visitor?.flagColor,
    visitorFlagUpdatedAt: visitor?.flagUpdatedAt,
  });
  view.tags = conversation.tags;
  view.noteTimeline = conversation.notes;
  view.messageCapabilities = { agentPostCloseReply: false };
  if (last)
    view.lastMessage = withoutEmpty({
      content: last.content,
      contentHtml: last.contentHtml,
      messageType: last.messageType,
    });
  if (visitor)
    view.visitor = {
      id: visitor.id,
      name: visitor.name,
      ...(visitor.displayName ? { visitorDisplayName: visitor.displayName } : {}),
      city: visitor.city,
      device: visitor.device,
      channel: visitor.channel,
    };
  if (rating)
    view.rating = { id: rating.id, score: rating.score, comment: rating.comment, createdAt: rating.createdAt };
  return conversation.legacyForm ? snakeKeys(view, CONVERSATION_SNAKE) : view;
}

export function messageView(state: ServerState, message: Message): Fields {
  const quoted = message.quotedMessageId
    ? state.data.messages.find((candidate) => candidate.id === message.quotedMessageId)
    : undefined;
  const recalled = message.status === 'recalled';
  // An agent's messages carry the agent's current avatar, as the agent's own client shows it.
  const agent =
    message.senderType === 'agent'
      ? state.data.agents.find((candidate) => candidate.id === message.senderId)
      : undefined;
  const view = withoutEmpty({
    id: message.id,
    conversationId: message.conversationId,
    senderType: message.senderType,
    senderId: message.senderId,
    senderName: message.senderName,
    senderAvatarUrl: agent?.avatar,
    messageType: message.messageType,
    content: recalled ? '' : message.content,
    contentHtml: recalled ? '' : message.contentHtml,
    clientMessageId: message.clientMessageId,
    status: message.status,
    sentAt: message.sentAt,
    createdAt: message.sentAt,
  });
  view.attachments = recalled ? [] : message.attachments;
  if (message.delivery) {
    view.delivery = message.delivery;
    view.deliveryVersion = message.delivery.version;
  }
  if (quoted) {
    view.quotedMessage = {
      id: quoted.id,
      senderType: quoted.senderType,
      senderName: quoted.senderName,
      messageType: quoted.messageType,
      status: quoted.status,
      summary: quoted.content || quoted.contentHtml.replace(/<[^>]+>/g, ''),
    };
  }
  return view;
}
