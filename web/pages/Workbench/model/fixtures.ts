import type { ChatMessage } from './messageTypes';

/**
 * Server records shared by the model tests: one conversation and one message, each written in
 * the three forms servers send (camelCase, snake_case, nested objects).
 */
export const AGENT_ID = 'agent-7';

/** 2026-03-05 10:00 in UTC+8. */
export const NOW = Date.parse('2026-03-05T02:00:00.000Z');

export const conversationCamel = {
  id: 'c-1',
  status: 'active',
  visitorId: 'v-1',
  dodavaviId: 'd-1',
  assignedAgentId: AGENT_ID,
  assignedGroupId: 'g-1',
  channel: 'WeChat',
  channelAccountId: '',
  channelAccountName: '客服号',
  visitorName: '张三',
  visitorCity: '上海市',
  visitorAvatarUrl: '/uploads/v-1.png',
  lastMessage: { contentHtml: '<p>你好[微笑]</p>', messageType: 'text' },
  unreadCount: 2,
  startedAt: '2026-03-05T01:00:00Z',
  createdAt: '2026-03-05T00:59:00Z',
  updatedAt: '2026-03-05T01:30:00.123456789Z',
  lastVisitorMessageAt: '2026-03-05T01:20:00.000000001Z',
  lastAgentReplyAt: '2026-03-05T01:25:00Z',
  firstResponseSeconds: 42,
  visitorStatus: 'Chatting',
  visitorPresenceSource: 'widget',
  visitorPresenceUpdatedAt: '2026-03-05T01:59:00.5Z',
  visitorLastSeenAt: '2026-03-05T01:59:00Z',
  visitorCurrentPage: 'https://shop.example/p/1',
  tags: ['vip', ' 新客 '],
  noteTimeline: [{ id: 'n-1', content: '老客户', agentName: '小王', createdAt: '2026-03-05T01:10:00Z' }],
  priority: 1,
  messageCapabilities: { agentPostCloseReply: true },
  ratingScore: '5',
  ratingComment: '很好',
  ratingInvitedAt: '2026-03-05T01:40:00Z',
  visitorFlagColor: 'red',
  visitorFlagUpdatedAt: '2026-03-05T01:05:00Z',
};

export const conversationSnake = {
  id: 'c-1',
  status: 'active',
  visitor_id: 'v-1',
  dodavavi_id: 'd-1',
  assigned_agent_id: AGENT_ID,
  assigned_group_id: 'g-1',
  channel: 'WeChat',
  channel_account_id: '',
  channel_account_name: '客服号',
  visitor_name: '张三',
  visitor_city: '上海市',
  visitor_avatar_url: '/uploads/v-1.png',
  lastMessage: { content_html: '<p>你好[微笑]</p>', message_type: 'text' },
  unreadCount: 2,
  started_at: '2026-03-05T01:00:00Z',
  created_at: '2026-03-05T00:59:00Z',
  updated_at: '2026-03-05T01:30:00.123456789Z',
  last_visitor_message_at: '2026-03-05T01:20:00.000000001Z',
  last_agent_reply_at: '2026-03-05T01:25:00Z',
  first_response_seconds: '42',
  visitor_status: 'Chatting',
  visitor_presence_source: 'widget',
  visitor_presence_updated_at: '2026-03-05T01:59:00.5Z',
  visitor_last_seen_at: '2026-03-05T01:59:00Z',
  visitor_current_page: 'https://shop.example/p/1',
  conversation_tags: '{vip," 新客 "}',
  note_timeline: JSON.stringify([
    { note_id: 'n-1', remark: '老客户', operator_name: '小王', created_at: '2026-03-05T01:10:00Z' },
  ]),
  priority: '1',
  message_capabilities: { agentPostCloseReply: true },
  rating_score: 5,
  rating_comment: '很好',
  rating_invited_at: '2026-03-05T01:40:00Z',
  visitor_flag_color: 'red',
  visitor_flag_updated_at: '2026-03-05T01:05:00Z',
};

export const conversationNested = {
  id: 'c-1',
  conversationStatus: 'chatting',
  assignedAgentId: AGENT_ID,
  assignedGroupId: 'g-1',
  channel: 'WeChat',
  channelAccountId: '',
  channelAccountName: '客服号',
  visitor: {
    id: 'v-1',
    nickname: '张三',
    city: '上海市',
    avatarUrl: '/uploads/v-1.png',
    status: 'Chatting',
    visitorPresenceSource: 'widget',
    visitorPresenceUpdatedAt: '2026-03-05T01:59:00.5Z',
    lastSeenAt: '2026-03-05T01:59:00Z',
    currentPage: 'https://shop.example/p/1',
    tags: 'vip， 新客 ',
    flagColor: 'red',
    updatedAt: '2026-03-05T01:05:00Z',
  },
  dodavavi: { id: 'd-1' },
  lastMessage: '<p>你好[微笑]</p>',
  unreadCount: 2,
  startedAt: '2026-03-05T01:00:00Z',
  createdAt: '2026-03-05T00:59:00Z',
  updatedAt: '2026-03-05T01:30:00.123456789Z',
  lastVisitorMessageAt: '2026-03-05T01:20:00.000000001Z',
  lastAgentReplyAt: '2026-03-05T01:25:00Z',
  firstResponseSeconds: 42,
  internalNotes: '老客户',
  priority: 1,
  messageCapabilities: { agentPostCloseReply: true },
  rating: { id: 'r-1', score: 5, comment: '很好' },
  ratingInvited: true,
  ratingInvitedAt: '2026-03-05T01:40:00Z',
};

export const conversationForms = [
  ['camelCase', conversationCamel],
  ['snake_case', conversationSnake],
  ['nested', conversationNested],
] as const;

export const messageCamel = {
  id: 'm-1',
  conversationId: 'c-1',
  clientMessageId: 'cm-1',
  senderType: 'Agent',
  senderId: AGENT_ID,
  senderName: '小王',
  senderAvatarUrl: '/uploads/agent.png',
  messageType: 'image',
  content: '发送了图片：cat.png',
  sentAt: '2026-03-05T01:25:00.000000500Z',
  attachments: [
    { id: 'f-1', originalName: 'cat.png', sizeBytes: 2048, publicUrl: '/files/cat.png', mimeType: 'image/png' },
  ],
  delivery: { state: 'accepted', version: 2, provider: 'douyin', retryable: false },
  quotedMessage: { id: 'm-0', senderType: 'visitor', messageType: 'text', summary: '在  吗？' },
};

export const messageSnake = {
  id: 'm-1',
  conversation_id: 'c-1',
  client_message_id: 'cm-1',
  sender_type: 'Agent',
  sender_id: AGENT_ID,
  sender_name: '小王',
  sender_avatar_url: '/uploads/agent.png',
  message_type: 'image',
  content: '发送了图片：cat.png',
  sent_at: '2026-03-05T01:25:00.000000500Z',
  attachment: {
    id: 'f-1',
    file_name: 'cat.png',
    size_bytes: 2048,
    file_url: '/files/cat.png',
    file_mime_type: 'image/png',
  },
  channel_delivery: { delivery: { state: 'accepted', version: 2, provider: 'douyin', retryable: false } },
  quoted_message: { message_id: 'm-0', sender_type: 'visitor', message_type: 'text', summary: '在  吗？' },
};

export const messageNested = {
  id: 'm-1',
  conversation: { id: 'c-1' },
  clientMessageId: 'cm-1',
  senderType: 'Agent',
  sender: { id: AGENT_ID, name: '小王', avatarUrl: '/uploads/agent.png' },
  type: 'image',
  content: '发送了图片：cat.png',
  createdAt: '2026-03-05T01:25:00.000000500Z',
  attachments: [{ id: 'f-1', name: 'cat.png', size: 2048, url: '/files/cat.png', type: 'image' }],
  channelDelivery: { delivery: { state: 'accepted', version: 2, provider: 'douyin', retryable: false } },
  quotedMessage: { id: 'm-0', senderType: 'visitor', type: 'text', summary: '在  吗？' },
};

export const messageForms = [
  ['camelCase', messageCamel],
  ['snake_case', messageSnake],
  ['nested', messageNested],
] as const;

/** A held agent message of the given fields, for the merge tests. */
export const chatMessage = (fields: Partial<ChatMessage>): ChatMessage => ({
  from: 'agent',
  content: 'x',
  welcomeFormatting: false,
  time: '09:00',
  type: 'text',
  ...fields,
});
