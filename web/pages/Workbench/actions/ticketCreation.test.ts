// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../../core/api/apiError';
import type { ConversationItem } from '../model/conversationTypes';
import { normalizeConversation } from '../model/normalizeConversation';
import { AGENT_ID, NOW } from '../model/fixtures';
import type { TicketDraft } from '../../../core/widgets/createTicket';
import { createTicketFlow, ticketDraftOf } from './ticketCreation';

function conversation(fields: Record<string, unknown> = {}): ConversationItem {
  return normalizeConversation(
    { id: 'c-1', status: 'active', visitorId: 'v-1', visitorName: '张三', assignedAgentId: AGENT_ID, ...fields },
    undefined,
    NOW,
  );
}

interface Setup {
  selected?: ConversationItem;
  refusal?: string;
  permitted?: boolean;
  answer?: 'ok' | 'failed';
}

function flowWith({ selected = conversation(), refusal, permitted = true, answer = 'ok' }: Setup) {
  const createTicket = vi.fn(() => Promise.resolve({ message: '工单已创建' } as ApiResult));
  const warn = vi.fn();
  const flow = createTicketFlow({
    api: { createTicket },
    selected: () => selected,
    refusal: () => refusal,
    permitted: () => permitted,
    warn,
    run: async (action) => (answer === 'ok' ? action : undefined),
  });
  return { flow, createTicket, warn };
}

const DRAFT: TicketDraft = { title: ' 报价跟进 ', content: '<p>五十台</p>', priority: 'high', assigneeId: 'a-2' };

describe('openCreateTicket', () => {
  it.each<[string, Setup, string | undefined, boolean]>([
    ['an actionable conversation', {}, undefined, true],
    ['no conversation', { selected: conversation({ id: '' }) }, undefined, false],
    ['the guard refuses', { refusal: '访客离线，只能查看轨迹和聊天记录' }, '访客离线，只能查看轨迹和聊天记录', false],
    ['no permission', { permitted: false }, '当前账号缺少工单创建权限', false],
  ])('%s', (_, setup, warning, opens) => {
    const { flow, warn } = flowWith(setup);
    expect(flow.openCreateTicket() !== undefined).toBe(opens);
    if (warning) expect(warn).toHaveBeenCalledWith(warning);
    else expect(warn).not.toHaveBeenCalled();
  });

  it.each<[string, Record<string, unknown>, TicketDraft]>([
    [
      'last message, not VIP',
      { lastMessage: '要 <50> 台' },
      { title: '张三 的会话跟进', content: '<p>客户最后消息：要 &lt;50&gt; 台</p>', priority: 'normal' },
    ],
    [
      'no last message, VIP',
      { lastMessage: '', priority: 1 },
      { title: '张三 的会话跟进', content: '<p>请补充工单处理内容</p>', priority: 'high' },
    ],
  ])('drafts from %s', (_, fields, draft) => {
    expect(ticketDraftOf(conversation(fields))).toEqual(draft);
  });
});

describe('submitTicket', () => {
  it.each<[string, Setup, Partial<TicketDraft>, boolean]>([
    ['a complete draft', {}, {}, true],
    ['no assignee', {}, { assigneeId: undefined }, true],
    ['the guard refuses', { refusal: '会话已结束，只能查看轨迹和聊天记录' }, {}, false],
    ['no permission', { permitted: false }, {}, false],
    ['a blank title', {}, { title: '   ' }, false],
    ['an empty paragraph', {}, { content: '<p></p>' }, false],
    ['blanks only', {}, { content: '<p>&nbsp; </p><p> </p>' }, false],
    ['the server refuses', { answer: 'failed' }, {}, false],
  ])('%s', async (_, setup, change, created) => {
    const { flow, createTicket } = flowWith(setup);
    const draft = { ...DRAFT, ...change };
    expect(await flow.submitTicket(draft)).toBe(created);
    const sent = setup.answer === 'failed' || created;
    expect(createTicket).toHaveBeenCalledTimes(sent ? 1 : 0);
    if (sent) expect(createTicket).toHaveBeenCalledWith('c-1', '报价跟进', draft.content, 'high', draft.assigneeId);
  });
});
