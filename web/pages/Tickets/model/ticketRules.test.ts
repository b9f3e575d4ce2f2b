// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { hasPermission } from '../../../core/access/permissions';
import type { AgentProfile } from '../../../core/api/agentProfile';
import type { AgentPresence } from '../../../core/presence/presenceRecords';
import { toTicketItem } from '../../../core/records/ticketRecords';
import {
  assignChoiceRefusal,
  assigneeCandidates,
  firstAvailable,
  ownerLabel,
  requestedStatus,
  TICKET_PERMISSIONS,
  visibleTickets,
  type TicketStatusFilter,
} from './ticketRules';

const ME = 'a-1';
const AGENTS: AgentPresence[] = [
  { id: ME, name: '周宁', status: 'online' },
  { id: 'a-2', name: '陈默', status: 'busy' },
  { id: 'a-3', name: '赵敏', status: 'away' },
  { id: 'a-4', name: '王磊', status: 'offline' },
  { id: 'a-5', name: '孙悦', status: 'training' },
];

const tickets = [
  { id: 'mine', title: '退款跟进', assignedAgentId: ME, status: 'open' },
  { id: 'free', title: '报价单', status: 'waiting_dodavavi', offlineMessageId: 'o1' },
  { id: 'other', title: '别人的', assigned_agent_id: 'a-2', status: 'open' },
  { id: 'done', content: '<p>已发货</p>', status: 'closed', conversationId: 'c1' },
  { id: 'odd', title: '未知状态', status: 'paused', assignedAgentId: ME },
].map(toTicketItem);

describe('tickets list', () => {
  it.each<[TicketStatusFilter, string, string[]]>([
    ['all', '', ['mine', 'free', 'done', 'odd']],
    ['open', '', ['mine', 'odd']],
    ['processing', '', ['free']],
    ['closed', '', ['done']],
    ['all', '离线', ['free']],
    ['all', '未分配', ['free', 'done']],
    ['all', '周宁', ['mine', 'odd']],
    ['all', '已发货', ['done']],
    ['all', '未命名', ['done']],
    ['all', ' 报价单', []],
  ])('filter %s, search %j', (filter, search, ids) => {
    expect(visibleTickets(tickets, ME, filter, search, AGENTS).map((ticket) => ticket.id)).toEqual(ids);
  });

  it('shows nothing without an agent id', () => {
    expect(visibleTickets(tickets, '', 'all', '', AGENTS)).toEqual([]);
  });

  it.each<[string | undefined, string]>([
    [undefined, '未分配'],
    ['a-2', '陈默'],
    ['a-9', '已分配坐席'],
  ])('owner %s reads %s', (ownerId, label) => {
    expect(ownerLabel({ ownerId }, AGENTS)).toBe(label);
  });

  it.each<[string, string]>([
    ['open', 'closed'],
    ['processing', 'closed'],
    ['closed', 'processing'],
  ])('a %s ticket asks for %s', (status, next) => {
    expect(requestedStatus({ status: status as 'open' })).toBe(next);
  });
});

describe('assignment', () => {
  it('lists colleagues but the agent; busy ones may be chosen, away and offline ones not', () => {
    const candidates = assigneeCandidates(AGENTS, ME);
    expect(candidates).toEqual([
      { label: '陈默 · 忙碌', value: 'a-2', disabled: false },
      { label: '赵敏 · 离开', value: 'a-3', disabled: true },
      { label: '王磊 · 离线', value: 'a-4', disabled: true },
      { label: '孙悦 · training', value: 'a-5', disabled: false },
    ]);
    expect(firstAvailable(candidates)?.value).toBe('a-2');
  });

  it.each<[string, AgentPresence[], string | undefined]>([
    ['nobody else', [{ id: ME, name: '周宁', status: 'online' }], undefined],
    ['only away and offline colleagues', AGENTS.slice(2, 4), undefined],
  ])('%s: no assignee is available', (_, agents, available) => {
    const candidates = assigneeCandidates(agents, ME);
    expect(firstAvailable(candidates)?.value).toBe(available);
    if (agents.length === 1) expect(candidates).toEqual([{ label: '暂无其他可分配客服', value: '', disabled: true }]);
  });

  it.each<[string, string | undefined]>([
    [ME, '不能将工单分配给自己'],
    ['a-3', '请选择其他在线客服'],
    ['a-9', '请选择其他在线客服'],
    ['a-2', undefined],
  ])('choosing %s: %s', (choice, refusal) => {
    expect(assignChoiceRefusal(choice, ME, assigneeCandidates(AGENTS, ME))).toBe(refusal);
  });
});

describe('ticket permissions', () => {
  const gates = (permissions: string[]) =>
    Object.values(TICKET_PERMISSIONS).map((permission) =>
      hasPermission(permission, { id: ME, permissions } as AgentProfile),
    );
  it.each<[string[], boolean[]]>([
    [[], [true, true, true]],
    [['dodavavi:ticket:comment'], [false, false, true]],
    [['dodavavi:*'], [true, true, true]],
    [['dodavavi:ticket:*'], [true, true, true]],
    [['*'], [true, true, true]],
    [
      ['dodavavi:ticket:status', 'other:x'],
      [false, true, false],
    ],
  ])('%j grants assign, status, comment: %j', (permissions, granted) => {
    expect(gates(permissions)).toEqual(granted);
  });
});
