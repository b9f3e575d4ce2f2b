import { AUTH_EXPIRED_MESSAGE } from './apiError';
import {
  AUTH_EXPIRED_NOTICE_KEY,
  clearSessionForToken,
  getAuthToken,
  isExpiryEventRaised,
  markExpiryEventRaised,
  pageStorage,
} from '../session/localSession';
import { scopeFingerprint } from '../text/scopeFingerprint';

export const AUTH_EXPIRED_EVENT = 'ondaro:auth-expired';

interface AuthExpiryNotice {
  fingerprint: string;
  message: string;
  shownAt: number;
}

/**
 * Records the notice of an expiry; true when it has not been shown yet in any window of
 * this origin. The record keeps a one-way fingerprint of the token, never a part of it.
 */
export function recordAuthExpiryNotice(message = AUTH_EXPIRED_MESSAGE, token = getAuthToken()): boolean {
  const storage = pageStorage();
  if (!storage) return true;
  const fingerprint = `${message}::${scopeFingerprint(token)}`;
  if (readNotice(storage)?.fingerprint === fingerprint) return false;
  const notice: AuthExpiryNotice = { fingerprint, message, shownAt: Date.now() };
  storage.setItem(AUTH_EXPIRED_NOTICE_KEY, JSON.stringify(notice));
  return true;
}

function readNotice(storage: Storage): AuthExpiryNotice | null {
  try {
    const parsed: unknown = JSON.parse(storage.getItem(AUTH_EXPIRED_NOTICE_KEY) ?? 'null');
    return parsed !== null && typeof parsed === 'object' ? (parsed as AuthExpiryNotice) : null;
  } catch {
    return null;
  }
}

/** Ends the sign-in of `token`, if it is still the current one. */
export function expireSession(message = AUTH_EXPIRED_MESSAGE, token = getAuthToken()): void {
  if (typeof window === 'undefined') return;
  const stored = getAuthToken();
  if (!stored || stored !== token) return;
  const notify = recordAuthExpiryNotice(message, token);
  clearSessionForToken(token);
  if (notify && !isExpiryEventRaised()) {
    markExpiryEventRaised();
    window.dispatchEvent(new CustomEvent(AUTH_EXPIRED_EVENT, { detail: { message } }));
  }
  if (window.location.hash !== '#/login') window.location.hash = '#/login';
}
