import type { AgentPresence } from '../api/client/agentStatus';
import { resolveAssetUrl } from '../api/assetUrl';
import { isRecord, trimmedString } from '../records/readers';

/** The merchant's live figures; further fields of the server's record are carried over. */
export interface WorkbenchStats {
  visitors: number;
  bots: number;
  queue: number;
  activeConv: number;
  onlineAgents: number;
  totalAgents: number;
  [field: string]: unknown;
}

export type { AgentPresence };

export const INITIAL_STATS: WorkbenchStats = {
  visitors: 0,
  bots: 0,
  queue: 0,
  activeConv: 0,
  onlineAgents: 0,
  totalAgents: 0,
};

export function statsFrom(record: unknown): WorkbenchStats {
  return { ...INITIAL_STATS, ...(isRecord(record) ? record : {}) };
}

/** An entry whose avatar is an absolute address in both of its fields, when it has one. */
export function normalizeAgentEntry(entry: AgentPresence): AgentPresence {
  const own = [entry.avatarUrl, entry.avatar, entry.avatarURL, entry.avatar_url].map(trimmedString).find(Boolean);
  const avatar = resolveAssetUrl(own);
  return avatar ? { ...entry, avatar, avatarUrl: avatar } : { ...entry };
}

export function normalizeAgentList(value: unknown): AgentPresence[] {
  return Array.isArray(value) ? value.filter(isRecord).map(normalizeAgentEntry) : [];
}

const idOf = (entry: AgentPresence) => (entry.id === undefined || entry.id === null ? '' : String(entry.id));

/** One record laid over the entry with its id (its fields win), else appended; one without an id is dropped. */
export function mergeAgentEntry(agents: AgentPresence[], record: AgentPresence): AgentPresence[] {
  const entry = normalizeAgentEntry(record);
  if (!idOf(entry)) return agents;
  const index = agents.findIndex((agent) => idOf(agent) === idOf(entry));
  if (index < 0) return [...agents, entry];
  return agents.map((agent, position) => (position === index ? { ...agent, ...entry } : agent));
}
