import type { AgentProfile } from '../api/agentProfile';
import { resolveAssetUrl } from '../api/assetUrl';
import { saveSession } from './localSession';
import { defaultAgentAvatar } from './agentAvatar';
import { effectiveAgentStatus, isAgentStatus, presenceDevice, type PresenceEntry } from './agentStatusRules';
import type { SessionCore } from './sessionCore';
import { isRecord } from '../records/readers';

export const PRESENCE_UPDATE_EVENT = 'presence.update';

const textOf = (value: unknown): string =>
  typeof value === 'string' || typeof value === 'number' ? String(value).trim() : '';

function asEntry(value: unknown): PresenceEntry | null {
  return isRecord(value) ? (value as PresenceEntry) : null;
}

/** The profile as the agent's own presence entry shows it, or null when nothing changes. */
export function profileFromPresence(profile: AgentProfile, entry: PresenceEntry): AgentProfile | null {
  const avatar =
    resolveAssetUrl(textOf(entry.avatarUrl) || textOf(entry.avatar) || profile.avatar) ?? defaultAgentAvatar(profile);
  const status = effectiveAgentStatus(entry, isAgentStatus(profile.status) ? profile.status : undefined);
  const device = presenceDevice(entry);
  const name = textOf(entry.name) || profile.name;
  if (status === profile.status && device === profile.device && avatar === profile.avatar && name === profile.name) {
    return null;
  }
  return { ...profile, name, avatar, status, device };
}

/**
 * Follows the agent's own presence entry for one sign-in: from the workbench snapshot at the
 * start, then from every "presence.update".
 */
export function startOwnPresence(core: SessionCore, token: string, agentId: string): () => void {
  let tornDown = false;
  const apply = (value: unknown) => {
    const entry = asEntry(value);
    const profile = core.agent;
    if (tornDown || !entry || textOf(entry.id) !== agentId || profile?.id !== agentId) return;
    if (!core.isCurrent(token)) return;
    const next = profileFromPresence(profile, entry);
    if (!next) return;
    saveSession(token, next);
    core.adopt(token, next);
  };
  const applyOwn = (value: unknown) => {
    if (!Array.isArray(value)) return apply(value);
    apply(value.find((entry) => textOf(asEntry(entry)?.id) === agentId));
  };

  core.deps.api
    .getWorkbenchBootstrap()
    .then((result) => {
      const presence = result.data?.presence;
      if (Array.isArray(presence)) applyOwn(presence);
    })
    .catch(() => undefined);
  const unsubscribe = core.deps.socket.on(PRESENCE_UPDATE_EVENT, applyOwn);
  return () => {
    tornDown = true;
    unsubscribe();
  };
}
