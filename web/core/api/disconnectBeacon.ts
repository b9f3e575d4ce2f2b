import { resolveApiUrl } from './apiBase';
import { getAuthToken, readAgentProfile } from '../session/localSession';
import { getDeviceId } from '../text/deviceId';

const BEACON_TYPE = 'text/plain;charset=UTF-8';

/**
 * Tells the server that this client signs out, even while the page unloads. The token
 * travels in the body, never in a header.
 */
export function sendDisconnectBeacon(reason: string): boolean {
  if (typeof window === 'undefined') return false;
  const token = getAuthToken();
  const profile = readAgentProfile();
  if (!token || !profile?.id) return false;
  const url = resolveApiUrl('/api/ondaro/auth/disconnect').toString();
  const body = JSON.stringify({
    token,
    agentId: profile.id,
    reason,
    clientType: 'desktop',
    device: 'desktop',
    deviceId: getDeviceId(),
  });
  if (
    typeof navigator.sendBeacon === 'function' &&
    navigator.sendBeacon(url, new Blob([body], { type: BEACON_TYPE }))
  ) {
    return true;
  }
  fetch(url, { method: 'POST', body, keepalive: true, headers: { 'Content-Type': BEACON_TYPE } }).catch(
    () => undefined,
  );
  return true;
}
