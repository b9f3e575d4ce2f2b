import type { AgentProfile } from '../api/agentProfile';
import { getApiBaseUrl } from '../api/apiBase';
import { getAuthToken, readAgentProfile } from '../session/localSession';
import { getDeviceId } from '../text/deviceId';

export const SOCKET_PATH = '/ws/agent';
export const WIRE_VERSION = '2';

/**
 * The identity a socket belongs to, as one comparable text. It is read from storage on every
 * check, so a sign-in stored by another window is noticed at once.
 */
export function currentConnectionScope(): string {
  const profile = readAgentProfile();
  return JSON.stringify([getApiBaseUrl(), profile?.merchantId, profile?.id, getAuthToken(), getDeviceId()].map(orNull));
}

function orNull(value: string | undefined): string | null {
  return value ? value : null;
}

/** The socket address on the API host: wss for an https base, the base's own path dropped. */
export function buildAgentSocketUrl(
  token: string,
  profile: AgentProfile,
  deviceId: string,
  reconnectToken: string,
): string {
  const url = new URL(getApiBaseUrl());
  url.protocol = url.protocol === 'https:' ? 'wss:' : 'ws:';
  url.pathname = SOCKET_PATH;
  url.hash = '';
  url.search = new URLSearchParams([
    ['wireVersion', WIRE_VERSION],
    ['merchantId', profile.merchantId],
    ['agentId', profile.id],
    ['token', token],
    ['client', 'desktop'],
    ['deviceId', deviceId],
    ['status', profile.status || 'online'],
    ['reconnectToken', reconnectToken],
  ]).toString();
  return url.toString();
}
