export const CLIENT_TYPE = 'desktop';
export const DEVICE_ID_KEY = 'agent-desktop-device-id';

/** The installation's device id: created once, never changed afterwards. */
export function getDeviceId(): string {
  if (typeof window === 'undefined') return 'desktop-default';
  const stored = window.localStorage.getItem(DEVICE_ID_KEY);
  if (stored) return stored;
  const id = newDeviceId();
  window.localStorage.setItem(DEVICE_ID_KEY, id);
  return id;
}

function newDeviceId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') {
    return `desktop-${crypto.randomUUID()}`;
  }
  return `desktop-${Date.now()}-${Math.random().toString(16).slice(2)}`;
}

export function clientIdentity(): { clientType: string; deviceId: string } {
  return { clientType: CLIENT_TYPE, deviceId: getDeviceId() };
}
