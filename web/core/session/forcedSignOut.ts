import { AUTH_EXPIRED_MESSAGE } from '../api/apiError';
import { recordAuthExpiryNotice } from '../api/authExpiry';
import { clearSessionForToken, getAuthToken } from './localSession';
import type { SessionCore } from './sessionCore';
import type { AuthKickedEvent } from '../realtime/events';

export const KICKED_MESSAGE = '账号已在其他设备登录，当前设备已下线';
const LOGIN_HASH = '#/login';

/** Sends the page to the login route by its address fragment, as the request layer's expiry does. */
export function goToLoginRoute(): void {
  if (typeof window === 'undefined' || window.location.hash === LOGIN_HASH) return;
  window.location.hash = LOGIN_HASH;
}

/** The request layer saw a 401 and already removed the stored session. */
export function handleAuthExpired(core: SessionCore, event: Event): void {
  const detail: unknown = (event as CustomEvent<unknown>).detail;
  const message = detail !== null && typeof detail === 'object' ? (detail as { message?: unknown }).message : undefined;
  const text = typeof message === 'string' ? message : AUTH_EXPIRED_MESSAGE;
  core.discardNotificationOpen(core.agent, core.token || getAuthToken());
  core.signedOut();
  core.deps.socket.disconnect('auth_expired');
  goToLoginRoute();
  core.deps.showSignedOutModal(text);
}

/**
 * Another client took over this account. A kick of another client group, or one that names this
 * very session as its cause, is not meant for this window; a kick already shown (here or in another
 * window, even at the same moment) signs out without a second notice.
 */
export function handleKick(core: SessionCore, kick: AuthKickedEvent): void {
  if (kick.clientGroup && kick.clientGroup !== 'desktop') return;
  if (kick.sessionId && kick.sessionId === core.agent?.sessionId) return;

  const message = kick.message || KICKED_MESSAGE;
  const token = core.token || getAuthToken();
  core.discardNotificationOpen(core.agent, token);
  clearSessionForToken(token);
  core.signedOut();
  core.deps.socket.disconnect('auth_kicked');
  goToLoginRoute();
  // After the sign-out: with Web Locks the notice is decided a moment later.
  recordAuthExpiryNotice(message, token, () => core.deps.showSignedOutModal(message));
}
