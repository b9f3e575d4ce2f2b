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

const NOTICE_LOCK = 'ondaro:auth-expired-notice:';
let releaseHeldNotice: (() => void) | undefined;

/**
 * Records the notice of an expiry and calls `onFirst` when it has not been shown yet in any window
 * of this origin. The record keeps a one-way fingerprint of the token, never a part of it.
 *
 * Windows may run in separate processes and read the record at the same moment, so the decision
 * is a Web Lock named after the notice: the window that shows it holds that lock while it lives,
 * and another one finds it taken. The record answers for windows gone since. Without Web Locks
 * the record alone decides.
 */
export function recordAuthExpiryNotice(message: string, token: string, onFirst: () => void): void {
  const fingerprint = `${message}::${scopeFingerprint(token)}`;
  const locks = typeof navigator === 'undefined' ? undefined : navigator.locks;
  if (!locks) {
    if (writeNotice(fingerprint, message)) onFirst();
    return;
  }
  locks
    .request(NOTICE_LOCK + fingerprint, { ifAvailable: true }, (lock) => {
      if (!lock || !writeNotice(fingerprint, message)) return undefined;
      onFirst();
      releaseHeldNotice?.();
      return new Promise<void>((release) => (releaseHeldNotice = release));
    })
    .catch(() => {
      if (writeNotice(fingerprint, message)) onFirst();
    });
}

/** True when the record did not hold this notice yet (it does now). */
function writeNotice(fingerprint: string, message: string): boolean {
  const storage = pageStorage();
  if (!storage) return true;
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
  clearSessionForToken(token);
  recordAuthExpiryNotice(message, token, () => {
    if (isExpiryEventRaised()) return;
    markExpiryEventRaised();
    window.dispatchEvent(new CustomEvent(AUTH_EXPIRED_EVENT, { detail: { message } }));
  });
  if (window.location.hash !== '#/login') window.location.hash = '#/login';
}
