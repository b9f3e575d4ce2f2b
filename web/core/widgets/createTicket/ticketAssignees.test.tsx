import { describe, expect, it } from 'vitest';
import type { AgentProfile } from '../../api/agentProfile';
import { ticketAssigneeOptions } from './ticketAssignees';

const SELF = { id: 'a-1', name: '周宁', role: '客服' } as AgentProfile;

describe('ticketAssigneeOptions', () => {
  it.each<[string, AgentProfile | null, Record<string, unknown>[], [string, string, string][]]>([
    [
      'the agent first, then colleagues once each, offline ones too',
      SELF,
      [
        { id: 'a-2', name: '陈默', status: 'away', team: '售后组' },
        { id: 'a-1', name: '周宁', status: 'busy', team: '售前组' },
        { id: 'a-3', name: '赵敏', status: 'offline' },
        { id: 'a-2', name: '陈默', status: 'away' },
        { name: '无编号' },
      ],
      [
        ['a-1', '周宁 · 自己 · 忙碌', '周宁 · 自己 · 忙碌 售前组'],
        ['a-2', '陈默 · 离开', '陈默 · 离开 售后组'],
        ['a-3', '赵敏 · 离线', '赵敏 · 离线 默认分类'],
      ],
    ],
    [
      'the agent outside the presence list: its role as category, no status',
      SELF,
      [{ id: 'a-4', name: '王磊', status: 'training' }],
      [
        ['a-1', '周宁 · 自己', '周宁 · 自己 客服'],
        ['a-4', '王磊 · training', '王磊 · training 默认分类'],
      ],
    ],
    [
      'no signed-in agent, a nameless colleague',
      null,
      [{ id: 'a-5', status: 'online' }],
      [['a-5', '客服 · 在线', '客服 · 在线 默认分类']],
    ],
  ])('%s', (_, agent, agents, expected) => {
    const options = ticketAssigneeOptions(agent, agents);
    expect(options.map((option) => [option.value, option.plainLabel, option.searchText])).toEqual(expected);
  });
});
