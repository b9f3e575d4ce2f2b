import type { AgentProfile } from '../api/agentProfile';
import { resolveAssetUrl } from '../api/assetUrl';
import { saveSession } from './localSession';
import { defaultAgentAvatar } from './agentAvatar';
import { effectiveAgentStatus, isAgentStatus, presenceDevice, type PresenceEntry } from './agentStatusRules';
import type { SessionCore } from './sessionCore';
import { isRecord, textOf } from '../records/readers';
import { realtimeEvents } from '../realtime/dispatcher';
import { RealtimeEvent } from '../realtime/events';

function asEntry(value: unknown): PresenceEntry | null {
  return isRecord(value) ? (value as PresenceEntry) : null;
}

/**
 * The profile as the agent's own presence entry shows it, or null when nothing changes;
 * `keepStatus` keeps the profile's status and device (the entry is older than a change of them).
 */
export function profileFromPresence(
  profile: AgentProfile,
  entry: PresenceEntry,
  keepStatus = false,
): AgentProfile | null {
  const avatar =
    resolveAssetUrl(textOf(entry.avatarUrl) || textOf(entry.avatar) || profile.avatar) ?? defaultAgentAvatar(profile);
  const status = keepStatus
    ? profile.status
    : effectiveAgentStatus(entry, isAgentStatus(profile.status) ? profile.status : undefined);
  const device = keepStatus ? profile.device : presenceDevice(entry);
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
  /** `keepStatus`: the entry is older than a status change begun here. */
  const applyOwn = (value: unknown, keepStatus: boolean) => {
    const own = Array.isArray(value) ? value.find((item) => textOf(asEntry(item)?.id) === agentId) : value;
    const entry = asEntry(own);
    const profile = core.agent;
    if (tornDown || !entry || textOf(entry.id) !== agentId || profile?.id !== agentId) return;
    if (!core.isCurrent(token)) return;
    const next = profileFromPresence(profile, entry, keepStatus);
    if (!next) return;
    saveSession(token, next);
    core.adopt(token, next);
  };

  // The snapshot is a large read that callers share while it is on its way: after a status
  // change it is asked for anew, and one asked for before a change keeps the chosen status.
  const fresh = core.statusChangedSinceSnapshot;
  core.statusChangedSinceSnapshot = false;
  core.deps.api
    .getWorkbenchBootstrap({ force: fresh })
    .then((result) => {
      const presence = result.data?.presence;
      if (Array.isArray(presence)) applyOwn(presence, core.statusChangedSinceSnapshot);
    })
    .catch(() => undefined);
  const unsubscribe = realtimeEvents(core.deps.socket).on(RealtimeEvent.presenceUpdate, (event) =>
    applyOwn('entries' in event ? event.entries : event.entry, false),
  );
  return () => {
    tornDown = true;
    unsubscribe();
  };
}
