import type { AgentProfile } from '../api/agentProfile';
import { resolveAssetUrl } from '../api/assetUrl';
import { clearRequestCaches } from '../api/requestCaches';
import {
  PROFILE_KEY,
  TOKEN_KEY,
  clearSession,
  clearSessionForToken,
  getAuthToken,
  readAgentProfile,
} from './localSession';
import { withAgentAvatar } from './agentAvatar';
import type { SessionCore } from './sessionCore';

/** Signs out here; nothing waits for the server, so it always succeeds. */
export function logout(core: SessionCore): void {
  core.discardNotificationOpen(core.agent, core.token || getAuthToken());
  // The socket sends the sign-out beacon with the stored token, so storage is cleared after it.
  core.deps.socket.disconnect('logout');
  clearSession();
  core.signedOut();
}

/** Ends this session before a back-office ticket signs in, sparing a session another window stored. */
export function prepareSsoSwitch(core: SessionCore): void {
  const token = core.token || getAuthToken();
  const profile = core.agent;
  core.discardNotificationOpen(profile, token);
  core.deps.socket.disconnect('sso_switch');
  clearSessionForToken(token);
  core.signedOut();
}

export function updateProfile(core: SessionCore, patch: Partial<AgentProfile> & Record<string, unknown>): void {
  const previous = core.agent;
  if (!core.isLogged || !previous) return;
  const token = core.token || getAuthToken();
  const avatar =
    resolveAssetUrl(typeof patch.avatar === 'string' ? patch.avatar : '') ?? resolveAssetUrl(previous.avatar);
  const next: AgentProfile = { ...previous, ...patch, avatar };
  if (avatar === undefined) delete next.avatar;
  core.saveAndAdopt(token, next);
}

const SESSION_KEYS: readonly (string | null)[] = [TOKEN_KEY, PROFILE_KEY, null];
export const PROFILE_WRITE_WAIT_MS = 100;

const sameIds = (a: AgentProfile | null, b: AgentProfile | null) =>
  a?.id === b?.id && a?.merchantId === b?.merchantId && a?.sessionId === b?.sessionId;

/** Follows a sign-in or sign-out that another window of this origin wrote. */
export function followOtherWindow(core: SessionCore, event: Pick<StorageEvent, 'key'>): void {
  if (core.isDisposed || !SESSION_KEYS.includes(event.key)) return;
  const storedToken = getAuthToken() || null;
  const storedProfile = storedToken ? withAgentAvatar(readAgentProfile()) : null;
  const latest = core.agent;
  const sameToken = storedToken === (core.token || null);
  if (sameToken && sameIds(storedProfile, latest)) return;
  if (event.key === TOKEN_KEY && storedToken && !sameToken && sameIds(storedProfile, latest)) {
    // A sign-in elsewhere writes its token first and its profile next. Pairing the new token with
    // the old agent, even for a moment, would let a late answer store that agent under the new
    // token; so wait for the profile, and look again in case it was written unchanged (no event).
    setTimeout(() => followOtherWindow(core, { key: null }), PROFILE_WRITE_WAIT_MS);
    return;
  }
  core.discardNotificationOpen(latest, core.token);
  core.deps.socket.disconnect(storedToken && storedProfile ? 'identity_changed' : 'logout_sync');
  clearRequestCaches();
  core.adopt(storedProfile ? storedToken : null, storedProfile);
}
