// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { INITIAL_STATS, type AgentPresence, type WorkbenchStats } from '../../../core/presence';
import {
  agentLoad,
  averagePerAgent,
  firstResponseBar,
  formatWaitSeconds,
  isHighLoad,
  loadState,
  monitorAlerts,
  offlineAgents,
  waitBar,
} from './monitorFigures';

const stats = (fields: Partial<WorkbenchStats>): WorkbenchStats => ({ ...INITIAL_STATS, ...fields });
const agent = (active: unknown, capacity: unknown): AgentPresence => ({ id: 'a', active, capacity });

describe('formatWaitSeconds', () => {
  it.each<[unknown, string]>([
    [42, '42s'],
    [0, '0s'],
    [-5, '0s'],
    [59.4, '59s'],
    [59.6, '01:00'],
    [75, '01:15'],
    [119.6, '02:00'],
    [3599.5, '60:00'],
    [3600, '60:00'],
    [6000, '100:00'],
    [undefined, '暂无数据'],
    [null, '暂无数据'],
    ['42', '暂无数据'],
    [Number.NaN, '暂无数据'],
    [Infinity, '暂无数据'],
  ])('%s reads %s', (seconds, text) => {
    expect(formatWaitSeconds(seconds)).toBe(text);
  });
});

describe('waiting bars', () => {
  it.each<[unknown, number, number]>([
    [undefined, 0, 0],
    [0, 0, 0],
    [1, 1, 99],
    [20, 20, 80],
    [100, 100, 0],
    [130, 100, 0],
  ])('%s s fills the wait bar to %s and the first-response bar to %s', (seconds, wait, first) => {
    expect(waitBar(seconds)).toBe(wait);
    expect(firstResponseBar(seconds)).toBe(first);
  });
});

describe('agent load', () => {
  it.each<[unknown, unknown, number, boolean, string]>([
    [3, 4, 75, false, 'normal'],
    [4, 5, 80, true, 'active'],
    [5, 5, 100, true, 'exception'],
    [2, 0, 200, false, 'exception'],
    [0, 0, 0, false, 'normal'],
    [1, undefined, 100, false, 'exception'],
    [undefined, 8, 0, false, 'normal'],
  ])('%s of %s: %s %%, high load %s, meter %s', (active, capacity, load, high, state) => {
    const entry = agent(active, capacity);
    expect(agentLoad(entry)).toBe(load);
    expect(isHighLoad(entry)).toBe(high);
    expect(loadState(agentLoad(entry))).toBe(state);
  });
});

describe('board figures', () => {
  it.each<[Partial<WorkbenchStats>, string]>([
    [{ activeConv: 7, onlineAgents: 2 }, '3.5'],
    [{ activeConv: 6, onlineAgents: 2 }, '3.0'],
    [{ activeConv: 7, onlineAgents: 0 }, '0'],
  ])('%j averages %s per agent', (fields, average) => {
    expect(averagePerAgent(stats(fields))).toBe(average);
  });

  it.each<[Partial<WorkbenchStats>, number]>([
    [{ totalAgents: 6, onlineAgents: 4 }, 2],
    [{ totalAgents: 3, onlineAgents: 4 }, 0],
  ])('%j has %s offline', (fields, offline) => {
    expect(offlineAgents(stats(fields))).toBe(offline);
  });
});

describe('monitorAlerts', () => {
  it('lists connection, queue and capacity in this order', () => {
    const alerts = monitorAlerts(stats({ queue: 3 }), [agent(4, 5), agent(1, 5)], false);
    expect(alerts).toEqual([
      { id: 'ws', title: '实时连接未建立', description: '当前正在重连，页面会继续使用最近一次接口快照。' },
      { id: 'queue', title: '有会话正在排队', description: '当前 3 个会话待接入，请关注空闲坐席。' },
      { id: 'capacity', title: '客服接待接近上限', description: '1 位客服负载超过 80%，请关注响应时长。' },
    ]);
  });

  it.each<[string, Partial<WorkbenchStats>, AgentPresence[], boolean, string[]]>([
    ['none while all is calm', { queue: 0 }, [agent(3, 4)], true, []],
    ['only the queue', { queue: 1 }, [agent(0, 0), agent(2, 0)], true, ['queue']],
    ['only the connection', {}, [], false, ['ws']],
  ])('%s', (_case, fields, agents, connected, ids) => {
    expect(monitorAlerts(stats(fields), agents, connected).map((alert) => alert.id)).toEqual(ids);
  });
});
