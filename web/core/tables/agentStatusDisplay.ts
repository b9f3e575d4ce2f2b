import { AgentStatusMeta, type AgentStatusInfo } from './statusTables';

/** Grey like offline, with the server's own word, for a status outside the four known ones. */
const UNKNOWN_STATUS: AgentStatusInfo = { text: '未知', color: AgentStatusMeta.offline.color, dot: 'default' };

/** The colour, text and badge dot of any status text a colleague's entry may carry. */
export function agentStatusDisplay(status: unknown): AgentStatusInfo {
  const key = typeof status === 'string' ? status.trim().toLowerCase() : '';
  if (Object.prototype.hasOwnProperty.call(AgentStatusMeta, key))
    return AgentStatusMeta[key as keyof typeof AgentStatusMeta];
  return typeof status === 'string' && status.trim() ? { ...UNKNOWN_STATUS, text: status.trim() } : UNKNOWN_STATUS;
}
