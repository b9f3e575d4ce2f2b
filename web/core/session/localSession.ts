// The sign-in kept in the page's localStorage: the one module that reads and writes its keys.
import type { AgentProfile } from '../api/agentProfile';
import { clearRequestCaches } from '../api/requestCaches';

export const TOKEN_KEY = 'agent-token';
export const PROFILE_KEY = 'agent-profile';
export const AUTH_EXPIRED_NOTICE_KEY = 'ondaro:auth-expired-notice';

/** Local storage of the page, or null outside a browser window. */
export function pageStorage(): Storage | null {
  if (typeof window === 'undefined') return null;
  try {
    return window.localStorage;
  } catch {
    return null; // storage denied to this page: the getter throws
  }
}

let expiryEventRaised = false;

export function isExpiryEventRaised(): boolean {
  return expiryEventRaised;
}

export function markExpiryEventRaised(): void {
  expiryEventRaised = true;
}

export function getAuthToken(): string {
  return pageStorage()?.getItem(TOKEN_KEY) ?? '';
}

export function readAgentProfile(): AgentProfile | null {
  const raw = pageStorage()?.getItem(PROFILE_KEY);
  if (!raw) return null;
  try {
    const parsed: unknown = JSON.parse(raw);
    if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) return null;
    const profile = parsed as AgentProfile;
    return { ...profile, device: profile.device === 'mobile' ? 'mobile' : 'desktop' };
  } catch {
    return null;
  }
}

export function saveSession(token: string, profile: AgentProfile): void {
  clearRequestCaches();
  expiryEventRaised = false;
  const storage = pageStorage();
  if (!storage) return;
  storage.removeItem(AUTH_EXPIRED_NOTICE_KEY);
  storage.setItem(TOKEN_KEY, token);
  storage.setItem(PROFILE_KEY, JSON.stringify(profile));
}

export function clearSession(): void {
  clearRequestCaches();
  removeStoredSession();
}

/** Clears the sign-in only when it still belongs to this token. */
export function clearSessionForToken(token: string): boolean {
  if (!pageStorage() || !token || token !== getAuthToken()) return false;
  clearRequestCaches();
  removeStoredSession();
  return true;
}

function removeStoredSession(): void {
  const storage = pageStorage();
  storage?.removeItem(TOKEN_KEY);
  storage?.removeItem(PROFILE_KEY);
}
