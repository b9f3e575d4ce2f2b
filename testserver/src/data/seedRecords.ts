import { isoNanos } from './clock';
import { DEMO_MERCHANT } from './seedAgents';
import { visitorId } from './seedVisitors';
import type { OfflineMessage, SystemMessage, Ticket, TicketEvent, Visitor } from './types';

const AGENT_NAMES: Record<string, string> = { 'a-1001': '林晓', 'a-1002': '周宁', 'a-1003': '陈默' };

/** Offline messages of the agent, of colleagues and of nobody, in every state. */
export function seedOfflineMessages(base: number, visitors: Visitor[]): OfflineMessage[] {
  const specs: [visitor: number, content: string, status: OfflineMessage['status'], owner: string, asText: boolean][] =
    [
      [15, '想了解企业采购政策，请回电。', 'unread', '', true],
      [17, '下单后多久发货？', 'unread', '', false],
      [20, '活动价格能保留到周末吗？', 'read', 'a-1001', true],
      [22, '请把说明书发我邮箱。', 'replied', 'a-1001', false],
      [24, '退款什么时候到账？', 'unread', 'a-1002', false],
      [26, 'Do you ship to Hong Kong?', 'read', 'a-1003', true],
    ];
  return specs.map(([index, content, status, owner, asText], position) => {
    const visitor = visitors.find((candidate) => candidate.id === visitorId(index));
    const form = {
      name: visitor?.name || `访客${3001 + index}`,
      phone: visitor?.phone || `1370000000${position}`,
      pageContext: { channel: visitor?.channel },
    };
    return {
      id: `om-${5001 + position}`,
      merchantId: DEMO_MERCHANT.id,
      visitorId: visitor?.id ?? '',
      visitorName: visitor?.name ?? '',
      channel: position % 2 === 0 ? (visitor?.channel ?? '') : '',
      content,
      phone: '',
      email: visitor?.email ?? '',
      wechat: '',
      formValues: asText ? JSON.stringify(form) : form,
      status,
      handledByAgentId: owner,
      replyContent: status === 'replied' ? '已发送至您的邮箱。' : '',
      createdAt: isoNanos(base - (position + 1) * 5 * 3600000, position * 13),
    };
  });
}

export interface SeededTickets {
  tickets: Ticket[];
  ticketEvents: TicketEvent[];
}

export function seedTickets(base: number): SeededTickets {
  const specs: [
    title: string,
    status: Ticket['status'],
    priority: Ticket['priority'],
    owner: string,
    source: Partial<Ticket>,
  ][] = [
    ['滤网价格咨询跟进', 'open', 'high', 'a-1001', { conversationId: 'c-2001', visitorId: visitorId(0) }],
    ['企业采购回电', 'processing', 'normal', '', { offlineMessageId: 'om-5001', visitorId: visitorId(15) }],
    ['批量采购报价', 'waiting_dodavavi', 'urgent', 'a-1002', { conversationId: 'c-2006' }],
    ['说明书补发', 'closed', 'low', 'a-1001', { offlineMessageId: 'om-5004' }],
    ['官网错别字', 'open', 'normal', 'a-1003', {}],
    ['小程序下单失败排查', 'resolved', 'high', '', { conversationId: 'c-2007' }],
  ];
  const tickets: Ticket[] = [];
  const ticketEvents: TicketEvent[] = [];
  specs.forEach(([title, status, priority, owner, source], index) => {
    const id = `t-${6001 + index}`;
    const created = base - (index + 2) * 4 * 3600000;
    const at = (ms: number, step: number) => isoNanos(ms, index * 1000 + step);
    const closed = status === 'closed' ? created + 2 * 3600000 : 0;
    tickets.push({
      id,
      merchantId: DEMO_MERCHANT.id,
      title,
      content: `<p>${title}：请尽快处理。</p>`,
      status,
      priority,
      assignedAgentId: owner,
      createdByAgentId: 'a-1001',
      conversationId: source.conversationId ?? '',
      offlineMessageId: source.offlineMessageId ?? '',
      visitorId: source.visitorId ?? '',
      createdAt: at(created, 1),
      updatedAt: at(closed || created + 3600000, 3),
      closedAt: closed ? at(closed, 3) : '',
    });
    const event = (step: number, fields: Partial<TicketEvent>): TicketEvent => ({
      id: `te-${id}-${step}`,
      ticketId: id,
      eventType: 'comment',
      content: '',
      agentId: 'a-1001',
      agentName: '林晓',
      fromStatus: '',
      toStatus: '',
      fromAgentName: '',
      toAgentName: '',
      createdAt: at(created + step * 1800000, step),
      ...fields,
    });
    ticketEvents.push(event(0, { eventType: 'created', content: title }));
    if (owner) ticketEvents.push(event(1, { eventType: 'assign', toAgentName: AGENT_NAMES[owner] ?? '' }));
    ticketEvents.push(event(2, { eventType: 'comment', content: '<p>已联系客户，等待回复。</p>' }));
    if (status !== 'open') ticketEvents.push(event(3, { eventType: 'status', fromStatus: 'open', toStatus: status }));
  });
  return { tickets, ticketEvents };
}

export function seedSystemMessages(base: number): SystemMessage[] {
  const specs: [title: string, content: string, hoursAgo: number, readByOwner: boolean][] = [
    ['系统升级通知', '<p>今晚 23:00 至 23:30 系统维护，期间消息可能延迟。</p>', 2, false],
    ['新功能：快捷回复导入', '<p>现在可以用表格批量导入快捷回复。</p>', 26, false],
    ['账单提醒', '<p>本月账单已生成，请在后台查看。</p>', 72, true],
  ];
  return specs.map(([title, content, hoursAgo, readByOwner], index) => ({
    id: `sm-${7001 + index}`,
    merchantId: DEMO_MERCHANT.id,
    title,
    content,
    receivedAt: isoNanos(base - hoursAgo * 3600000, index),
    readBy: readByOwner ? ['a-1001'] : [],
  }));
}
