import type { AgentProfile } from '../api/agentProfile';
import { readAgentProfile } from '../session/localSession';

/**
 * Permission test: an agent without any permission list may do everything; "*" grants all,
 * and an entry ending in ":*" grants the family it names ("dodavavi:*" grants "dodavavi:ticket:create").
 */
export function hasPermission(permission: string, profile: AgentProfile | null = readAgentProfile()): boolean {
  if (!permission) return true;
  const granted = profile?.permissions;
  if (!granted || granted.length === 0) return true;
  return granted.some(
    (entry) =>
      entry === '*' || entry === permission || (entry.endsWith(':*') && permission.startsWith(entry.slice(0, -1))),
  );
}
