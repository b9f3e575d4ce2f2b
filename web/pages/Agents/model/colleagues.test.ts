// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { AgentPresence } from '../../../core/presence';
import { colleagueLoad, visibleColleagues, type ColleagueLoad } from './colleagues';

const AGENTS: AgentPresence[] = [
  { id: 'a-1', name: '林晓', team: '管理组', status: 'online' },
  { id: 'a-2', name: '周宁', team: '售前组', status: 'busy' },
  { id: 'a-3', name: '陈默', team: '售后组', status: 'away' },
  { id: 'a-4', name: '赵敏', team: '售后组', status: 'offline' },
  { id: 5, name: 'Lily', status: 'online' },
  { id: 'a-6', team: '售后组 二线', status: 'offline' },
];

const idsOf = (self: string, filter: string, search: string) =>
  visibleColleagues(AGENTS, self, filter, search).map((agent) => agent.id);

describe('visibleColleagues', () => {
  it.each<[string, string, string, string, unknown[]]>([
    ['everyone but the signed-in agent', 'a-2', 'all', '', ['a-1', 'a-3', 'a-4', 5, 'a-6']],
    ['a numeric id of the signed-in agent', '5', 'all', '', ['a-1', 'a-2', 'a-3', 'a-4', 'a-6']],
    ['only offline colleagues under 离线', 'a-1', 'offline', '', ['a-4', 'a-6']],
    ['no away colleague under 在线', 'a-2', 'online', '', ['a-1', 5]],
    ['a team search', 'a-1', 'all', '售后', ['a-3', 'a-4', 'a-6']],
    ['a name search', 'a-1', 'all', '周', ['a-2']],
    ['a search as typed, case and blanks kept', 'a-1', 'all', 'lily', []],
    ['a search with a blank', 'a-1', 'all', '售后 ', []],
    ['search and filter together', 'a-1', 'offline', '售后', ['a-4', 'a-6']],
  ])('%s', (_case, self, filter, search, ids) => {
    expect(idsOf(self, filter, search)).toEqual(ids);
  });
});

describe('colleagueLoad', () => {
  it.each<[string, AgentPresence, Partial<ColleagueLoad>]>([
    ['3/4', { status: 'online', active: 3, capacity: 4 }, { load: 75, full: false, available: true }],
    ['4/4', { status: 'busy', active: 4, capacity: 4 }, { load: 100, full: true, available: false }],
    ['offline at 0/5', { status: 'offline', active: 0, capacity: 5 }, { load: 0, full: false, available: false }],
    [
      'capacity 0 with 2 active',
      { status: 'online', active: 2, capacity: 0 },
      { load: 200, full: true, available: false },
    ],
    ['capacity 0 with none', { status: 'online', active: 0, capacity: 0 }, { load: 0, full: false, available: false }],
    ['no figures at all', { status: 'online' }, { active: 0, capacity: 0, load: 0, available: false }],
  ])('%s', (_case, agent, expected) => {
    expect(colleagueLoad(agent)).toMatchObject(expected);
  });
});
