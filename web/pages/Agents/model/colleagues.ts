import type { AgentPresence } from '../../../core/presence';
import { toFiniteNumber, stringOf } from '../../../core/records/readers';

const idOf = (agent: AgentPresence) => (agent.id === undefined || agent.id === null ? '' : String(agent.id));

/**
 * The colleagues to show, in the store's order: never the signed-in agent; under a status
 * filter only that exact status; a search keeps names or teams that contain the text as typed.
 */
export function visibleColleagues(
  agents: readonly AgentPresence[],
  selfId: string,
  statusFilter: string,
  searchText: string,
): AgentPresence[] {
  return agents.filter(
    (agent) =>
      (!selfId || idOf(agent) !== selfId) &&
      (statusFilter === 'all' || agent.status === statusFilter) &&
      (!searchText || stringOf(agent.name).includes(searchText) || stringOf(agent.team).includes(searchText)),
  );
}

export interface ColleagueLoad {
  active: number;
  capacity: number;
  /** Percent; a capacity of 0 counts as 1, so the figure stays finite. */
  load: number;
  /** Red from 100 % on. */
  full: boolean;
  /** Not offline and below the capacity. */
  available: boolean;
}

export function colleagueLoad(agent: AgentPresence): ColleagueLoad {
  const active = toFiniteNumber(agent.active);
  const capacity = toFiniteNumber(agent.capacity);
  const load = Math.round((active / Math.max(capacity, 1)) * 100);
  return { active, capacity, load, full: load >= 100, available: agent.status !== 'offline' && active < capacity };
}
