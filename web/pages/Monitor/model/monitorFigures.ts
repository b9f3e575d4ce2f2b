import type { AgentPresence, WorkbenchStats } from '../../../core/presence';
import { toFiniteNumber } from '../../../core/records/readers';

export interface MonitorAlert {
  id: 'ws' | 'queue' | 'capacity';
  title: string;
  description: string;
}

/** High load starts at 80 % of the capacity; a red meter at 100 %. */
const HIGH_LOAD = 0.8;

const two = (value: number) => String(value).padStart(2, '0');

/**
 * Seconds as the board prints them: "42s" under a minute, else "mm:ss". The seconds are rounded
 * before they are split, so 119.6 s reads 02:00 and never 01:60.
 */
export function formatWaitSeconds(value: unknown): string {
  if (typeof value !== 'number' || !Number.isFinite(value)) return '暂无数据';
  const seconds = Math.max(0, Math.round(value));
  if (seconds < 60) return `${seconds}s`;
  return `${two(Math.floor(seconds / 60))}:${two(seconds % 60)}`;
}

const clampPercent = (value: number) => Math.max(0, Math.min(100, value));

/** A wait's bar: its seconds as the percent, full from 100 s on. */
export const waitBar = (seconds: unknown) => clampPercent(toFiniteNumber(seconds));

/** The first response's bar shrinks as it takes longer; empty without a figure. */
export function firstResponseBar(seconds: unknown): number {
  const value = toFiniteNumber(seconds);
  return value === 0 ? 0 : clampPercent(100 - value);
}

/** An agent's load in percent; a capacity of 0 or less counts as 1, so the figure stays finite. */
export function agentLoad(agent: AgentPresence): number {
  const capacity = toFiniteNumber(agent.capacity);
  return Math.round((toFiniteNumber(agent.active) / Math.max(capacity, 1)) * 100);
}

export function isHighLoad(agent: AgentPresence): boolean {
  const capacity = toFiniteNumber(agent.capacity);
  return capacity > 0 && toFiniteNumber(agent.active) / capacity >= HIGH_LOAD;
}

export type LoadState = 'exception' | 'active' | 'normal';

export function loadState(load: number): LoadState {
  if (load >= 100) return 'exception';
  return load >= HIGH_LOAD * 100 ? 'active' : 'normal';
}

/** Conversations per agent online, with one decimal; "0" with nobody online. */
export function averagePerAgent(stats: WorkbenchStats): string {
  const online = toFiniteNumber(stats.onlineAgents);
  return online === 0 ? '0' : (toFiniteNumber(stats.activeConv) / online).toFixed(1);
}

export function offlineAgents(stats: WorkbenchStats): number {
  return Math.max(0, toFiniteNumber(stats.totalAgents) - toFiniteNumber(stats.onlineAgents));
}

export function monitorAlerts(stats: WorkbenchStats, agents: readonly AgentPresence[], connected: boolean) {
  const alerts: MonitorAlert[] = [];
  if (!connected) {
    alerts.push({
      id: 'ws',
      title: '实时连接未建立',
      description: '当前正在重连，页面会继续使用最近一次接口快照。',
    });
  }
  const queue = toFiniteNumber(stats.queue);
  if (queue > 0) {
    alerts.push({ id: 'queue', title: '有会话正在排队', description: `当前 ${queue} 个会话待接入，请关注空闲坐席。` });
  }
  const highLoad = agents.filter(isHighLoad).length;
  if (highLoad > 0) {
    alerts.push({
      id: 'capacity',
      title: '客服接待接近上限',
      description: `${highLoad} 位客服负载超过 80%，请关注响应时长。`,
    });
  }
  return alerts;
}
