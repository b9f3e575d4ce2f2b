import { earlierToday, isoNanos } from './clock';
import { DEMO_MERCHANT } from './seedAgents';
import { visitorId } from './seedVisitors';
import type { Agent, Attachment, Conversation, Message, Rating, Visitor } from './types';

const DEMO_ASSETS = '/uploads/demo';
/** The time between two lines of a conversation's script. */
const SCRIPT_STEP_MS = 20_000;

interface ConversationSpec {
  visitor: number;
  status: Conversation['status'];
  agent?: string;
  /** Minutes before the seeding time it started; "today" squeezes it into the current UTC+8 day. */
  startedMinutesAgo: number;
  today?: boolean;
  lengthMinutes?: number;
  unread?: number;
  archived?: boolean;
  tags?: string[];
  legacy?: boolean;
  script: MessageSpec[];
}

type MessageSpec = [
  from: 'visitor' | 'agent' | 'system',
  type: Message['messageType'],
  text: string,
  extra?: Partial<Message>,
];

const attachment = (id: string, name: string, mimeType: string, size: number): Attachment => ({
  id,
  name,
  mimeType,
  size,
  url: `${DEMO_ASSETS}/${name}`,
});

/** One conversation holds a message of every type. */
const EVERY_TYPE: MessageSpec[] = [
  ['visitor', 'text', '你好，请问这款净化器的滤网多久换一次？'],
  [
    'agent',
    'text',
    '您好！滤网建议 6 个月更换一次。',
    { contentHtml: '<p>您好！滤网建议 <strong>6 个月</strong>更换一次。</p>' },
  ],
  ['visitor', 'image', '', { attachments: [attachment('f-9001', 'filter.png', 'image/png', 68)] }],
  ['visitor', 'voice', '', { attachments: [attachment('f-9002', 'question.mp3', 'audio/mpeg', 4096)] }],
  ['agent', 'video', '', { attachments: [attachment('f-9003', 'install.mp4', 'video/mp4', 1048576)] }],
  ['agent', 'file', '', { attachments: [attachment('f-9004', 'manual.pdf', 'application/pdf', 20480)] }],
  ['system', 'system', '客服林晓已接入会话'],
  ['agent', 'rating_invite', '客服邀请您对本次服务进行评价。'],
  ['visitor', 'text', '好的，谢谢！'],
];

const short = (question: string, answer?: string): MessageSpec[] =>
  answer
    ? [
        ['visitor', 'text', question],
        ['agent', 'text', answer],
      ]
    : [['visitor', 'text', question]];

const SPECS: ConversationSpec[] = [
  {
    visitor: 0,
    status: 'active',
    agent: 'a-1001',
    startedMinutesAgo: 30,
    today: true,
    unread: 2,
    tags: ['售前', '滤网'],
    script: EVERY_TYPE,
  },
  {
    visitor: 1,
    status: 'active',
    agent: 'a-1001',
    startedMinutesAgo: 50,
    today: true,
    script: short('活动还有吗？', '有的，本周都有。'),
  },
  {
    visitor: 3,
    status: 'queue',
    startedMinutesAgo: 4,
    today: true,
    unread: 1,
    script: short('直播间的优惠券怎么用？'),
  },
  {
    visitor: 6,
    status: 'queue',
    startedMinutesAgo: 2,
    today: true,
    unread: 2,
    legacy: true,
    script: short('在吗', ''),
  },
  { visitor: 2, status: 'queue', startedMinutesAgo: 1, today: true, unread: 1, script: short('价格能再便宜点吗？') },
  {
    visitor: 7,
    status: 'active',
    agent: 'a-1002',
    startedMinutesAgo: 40,
    today: true,
    script: short('想批量采购 50 台。', '好的，我为您报价。'),
  },
  {
    visitor: 10,
    status: 'active',
    agent: 'a-1003',
    startedMinutesAgo: 20,
    today: true,
    script: short('小程序下单失败', '请问报什么错？'),
  },
  {
    visitor: 12,
    status: 'closed',
    agent: 'a-1001',
    startedMinutesAgo: 90,
    today: true,
    lengthMinutes: 12,
    script: short('发票怎么开？', '在订单页申请即可。'),
  },
  {
    visitor: 13,
    status: 'closed',
    agent: 'a-1001',
    startedMinutesAgo: 26 * 60,
    lengthMinutes: 8,
    script: short('风扇有几档？', '三档。'),
  },
  {
    visitor: 14,
    status: 'closed',
    agent: 'a-1001',
    startedMinutesAgo: 3 * 24 * 60,
    lengthMinutes: 15,
    archived: true,
    script: short('退货地址？', '已私信发给您。'),
  },
  {
    visitor: 16,
    status: 'closed',
    agent: 'a-1002',
    startedMinutesAgo: 5 * 60,
    lengthMinutes: 6,
    script: short('公众号文章里的型号？', 'V2 款。'),
  },
  {
    visitor: 19,
    status: 'closed',
    agent: 'a-1001',
    startedMinutesAgo: 2 * 24 * 60,
    lengthMinutes: 20,
    legacy: true,
    script: short('售后电话多少？', '400-000-0000'),
  },
];

export const conversationId = (index: number) => `c-${2001 + index}`;

export interface SeededConversations {
  conversations: Conversation[];
  messages: Message[];
  ratings: Rating[];
}

export function seedConversations(base: number, visitors: Visitor[], agents: Agent[]): SeededConversations {
  const conversations: Conversation[] = [];
  const messages: Message[] = [];
  const ratings: Rating[] = [];
  SPECS.forEach((spec, index) => {
    const id = conversationId(index);
    const visitor = visitors.find((candidate) => candidate.id === visitorId(spec.visitor));
    const agent = agents.find((candidate) => candidate.id === spec.agent);
    const began = spec.today ? earlierToday(base, spec.startedMinutesAgo) : base - spec.startedMinutesAgo * 60000;
    // Just after midnight "today" is short: the script still ends before now, partly yesterday.
    const start = Math.min(began, base - (spec.script.length + 1) * SCRIPT_STEP_MS);
    const at = (ms: number, step = 0) => isoNanos(ms, index * 10000 + step * 111 + 5);
    let lastVisitor = 0;
    let lastAgent = 0;
    spec.script.forEach(([from, type, text, extra], step) => {
      const sent = start + (step + 1) * SCRIPT_STEP_MS;
      if (from === 'visitor') lastVisitor = sent;
      if (from === 'agent') lastAgent = sent;
      messages.push({
        id: `msg-${id}-${step + 1}`,
        conversationId: id,
        senderType: from,
        senderId: from === 'visitor' ? (visitor?.id ?? '') : from === 'agent' ? (agent?.id ?? '') : '',
        senderName: from === 'visitor' ? (visitor?.name ?? '') : from === 'agent' ? (agent?.name ?? '') : '系统',
        messageType: type,
        content: text,
        contentHtml: '',
        attachments: [],
        clientMessageId: from === 'agent' ? `message-seed-${id}-${step + 1}` : '',
        quotedMessageId: '',
        status: 'sent',
        sentAt: at(sent, step),
        ...extra,
      });
    });
    const closedAt = spec.status === 'closed' ? start + (spec.lengthMinutes ?? 10) * 60000 : 0;
    const updated = Math.max(closedAt, lastVisitor, lastAgent, start);
    const ratingInvite = spec.script.some(([, type]) => type === 'rating_invite');
    conversations.push({
      id,
      merchantId: DEMO_MERCHANT.id,
      visitorId: visitor?.id ?? '',
      dodavaviId: visitor?.dodavaviId ?? '',
      channel: visitor?.channel ?? 'web',
      source: visitor?.source ?? '在线接入',
      status: spec.status,
      assignedAgentId: spec.agent ?? '',
      startedAt: at(start),
      createdAt: at(start),
      updatedAt: at(updated, 99),
      closedAt: closedAt ? at(closedAt) : '',
      lastVisitorMessageAt: lastVisitor ? at(lastVisitor, 1) : '',
      lastAgentReplyAt: lastAgent ? at(lastAgent, 2) : '',
      unreadCount: spec.unread ?? 0,
      tags: spec.tags ?? [],
      notes:
        index === 0
          ? [
              {
                id: 'note-1',
                agentId: 'a-1001',
                agentName: '林晓',
                content: '客户关注滤网价格',
                createdAt: at(start + 60000),
                updatedAt: at(start + 60000),
              },
            ]
          : [],
      priority: index === 0 ? 1 : 0,
      ratingInvitedAt: ratingInvite ? at(start + 160000) : '',
      workbenchArchivedAt: spec.archived ? at(closedAt + 3600000) : '',
      hiddenFor: [],
      widgetStyleId: visitor?.widgetStyleId ?? 'style-default',
      blocked: false,
      legacyForm: Boolean(spec.legacy),
    });
  });
  const rated = conversations[7];
  if (rated)
    ratings.push({
      id: 'rating-1',
      conversationId: rated.id,
      score: 5,
      comment: '回复很快',
      createdAt: rated.closedAt,
    });
  return { conversations, messages, ratings };
}
