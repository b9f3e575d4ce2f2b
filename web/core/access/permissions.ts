import type { AgentProfile } from '../api/agentProfile';
import { readAgentProfile } from '../session/localSession';

// The customer family's permissions are written "dodavavi:…"; profiles made before the rename still
// carry entries under its former name "customer:", which name the same family.
const FORMER_FAMILY = 'customer:';
const FAMILY = 'dodavavi:';

const currentName = (entry: string) =>
  entry.startsWith(FORMER_FAMILY) ? FAMILY + entry.slice(FORMER_FAMILY.length) : entry;

/**
 * Permission test: an agent without any permission list may do everything; "*" grants all,
 * and an entry ending in ":*" grants the family it names ("dodavavi:*" or "customer:*" grants
 * "dodavavi:ticket:create").
 */
export function hasPermission(permission: string, profile: AgentProfile | null = readAgentProfile()): boolean {
  if (!permission) return true;
  const granted = profile?.permissions;
  if (!granted || granted.length === 0) return true;
  return granted
    .map(currentName)
    .some(
      (entry) =>
        entry === '*' || entry === permission || (entry.endsWith(':*') && permission.startsWith(entry.slice(0, -1))),
    );
}
