import { AgentStatusMeta, type AgentStatus } from '../tables/statusTables';
import { getDeviceId } from '../text/deviceId';

export type { AgentStatus };
export type AgentDevice = 'desktop' | 'mobile';

/** An agent's presence entry as far as the session reads it. */
export interface PresenceEntry {
  id?: unknown;
  name?: unknown;
  avatar?: unknown;
  avatarUrl?: unknown;
  status?: unknown;
  desktopStatus?: unknown;
  mobileStatus?: unknown;
  clients?: unknown;
}

interface PresenceClient {
  clientType?: unknown;
  deviceId?: unknown;
  status?: unknown;
}

export function isAgentStatus(value: unknown): value is AgentStatus {
  return typeof value === 'string' && Object.prototype.hasOwnProperty.call(AgentStatusMeta, value);
}

function clientsOf(entry: PresenceEntry): PresenceClient[] {
  return Array.isArray(entry.clients)
    ? entry.clients.filter((client): client is PresenceClient => client !== null && typeof client === 'object')
    : [];
}

const isActive = (status: unknown): status is AgentStatus => isAgentStatus(status) && status !== 'offline';

/** The status of this installation's desktop client, else the entry's desktop status. */
export function desktopClientStatus(entry: PresenceEntry): AgentStatus | undefined {
  const deviceId = getDeviceId();
  const own = clientsOf(entry).find((client) => client.clientType === 'desktop' && client.deviceId === deviceId);
  if (own && isAgentStatus(own.status)) return own.status;
  return isAgentStatus(entry.desktopStatus) ? entry.desktopStatus : undefined;
}

/** The status of a mobile client that is not offline, if any. */
export function mobileClientStatus(entry: PresenceEntry): AgentStatus | undefined {
  if (isActive(entry.mobileStatus)) return entry.mobileStatus;
  const mobile = clientsOf(entry).find((client) => client.clientType === 'mobile' && isActive(client.status));
  return mobile?.status as AgentStatus | undefined;
}

export function presenceDevice(entry: PresenceEntry | null | undefined): AgentDevice {
  return entry && mobileClientStatus(entry) ? 'mobile' : 'desktop';
}

/**
 * The status this desktop shows: offline when the agent is offline; otherwise the desktop
 * client's own choice when it is receiving, else online; the fallback when the entry says nothing.
 */
export function effectiveAgentStatus(entry: PresenceEntry, fallback: AgentStatus = 'offline'): AgentStatus {
  const own = entry.status;
  const desktop = desktopClientStatus(entry);
  if (own === 'offline') return 'offline';
  if (isAgentStatus(own)) return isActive(desktop) ? desktop : 'online';
  return isActive(desktop) ? desktop : fallback;
}
