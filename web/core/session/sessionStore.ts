import { AUTH_EXPIRED_EVENT } from '../api/authExpiry';
// The session's own operations, not the whole client: the sign-in page's first load stays small.
import { exchangeSsoTicket, getCurrentAgentIdentity, login, smsLogin } from '../api/client/auth';
import { updateAgentStatus } from '../api/client/agentStatus';
import { saveMobilePushWithDesktop } from '../api/client/settings';
import { getWorkbenchBootstrap } from '../api/client/workbench';
import { readAgentProfile } from './localSession';
import { agentSocket } from '../realtime/agentSocket';
import type { OwnedStore } from '../stores/externalStore';
import { browserBridge } from '../desktopPort';
import { agentAvatarUrl } from './agentAvatar';
import {
  reportStatusToShell,
  startCloseRequestHandler,
  statusReportInputs,
  subscribeTrayRequests,
} from './desktopExchange';
import { handleAuthExpired, handleKick } from './forcedSignOut';
import { identitySyncInputs, startIdentitySync } from './identitySync';
import { startOwnPresence } from './ownPresence';
import { SessionCore } from './sessionCore';
import type { SessionActions, SessionDeps, SessionSnapshot } from './sessionTypes';
import { showSignedOutModal } from './signedOutModal';
import { createSignIn } from './signIn';
import { followOtherWindow, logout, prepareSsoSwitch, updateProfile } from './signOut';
import { createStatusActions } from './statusChanges';
import { unsentWork } from './unsentWork';
import { realtimeEvents } from '../realtime/dispatcher';
import { RealtimeEvent } from '../realtime/events';

export type SessionStore = OwnedStore<SessionSnapshot>;

function defaultDeps(): SessionDeps {
  return {
    api: {
      login,
      smsLogin,
      exchangeSsoTicket,
      getCurrentAgentIdentity,
      getWorkbenchBootstrap,
      updateAgentStatus,
      saveMobilePushWithDesktop,
    },
    socket: agentSocket,
    getBridge: () => Promise.resolve(browserBridge),
    logDiagnostic: () => undefined,
    showSignedOutModal,
    unsentWork,
  };
}

/** While signed in: the realtime connection, the avatar, the server's view of the agent, kicks, the window's close. */
function addReactions(core: SessionCore): void {
  const { reactions, deps } = core;
  const signedIn = () => (core.token && core.agent ? core.agent : null);

  reactions.add(
    () => {
      const agent = signedIn();
      return agent ? [core.token, agent.id, agent.status, agent.realtimeDisabled] : null;
    },
    () => deps.socket.connect(),
  );
  reactions.add(
    () => {
      const agent = signedIn();
      return agent ? [core.token, agent.id, agent.avatar, agent.merchantId, agent.account, agent.name] : null;
    },
    () => {
      const { token, agent } = core;
      if (!token || !agent || !core.isCurrent(token)) return;
      const avatar = agentAvatarUrl(agent);
      if (avatar !== agent.avatar || readAgentProfile()?.avatar !== avatar)
        core.saveAndAdopt(token, { ...agent, avatar });
    },
  );
  reactions.add(
    () => identitySyncInputs(core),
    ([token, agentId, merchantId]) => startIdentitySync(core, token, agentId, merchantId),
  );
  const withAgentId = <T extends readonly unknown[]>(extra: () => T) =>
    core.token && core.agent?.id ? ([core.token, core.agent.id, ...extra()] as const) : null;
  reactions.add(
    () => withAgentId(() => [core.agent?.status]),
    ([token, agentId]) => startOwnPresence(core, token, agentId),
  );
  reactions.add(
    () => withAgentId(() => [core.agent?.sessionId]),
    () => realtimeEvents(deps.socket).on(RealtimeEvent.authKicked, (kick) => handleKick(core, kick)),
  );
  reactions.add(
    () => withAgentId(() => []),
    () => startCloseRequestHandler(core),
  );
  reactions.add(
    () => statusReportInputs(core),
    () => reportStatusToShell(core),
  );
}

/**
 * The `session` store: the signed-in agent, its token and everything that keeps them true, for
 * the life of the page.
 */
export function createSessionStore(overrides: Partial<SessionDeps> = {}): SessionStore {
  const core = new SessionCore({ ...defaultDeps(), ...overrides });
  const statusActions = createStatusActions(core);
  const actions: SessionActions = {
    ...createSignIn(core),
    prepareSsoSwitch: () => prepareSsoSwitch(core),
    logout: () => logout(core),
    updateProfile: (patch) => updateProfile(core, patch),
    ...statusActions,
  };
  addReactions(core);

  const onStorage = (event: StorageEvent) => followOtherWindow(core, event);
  const onAuthExpired = (event: Event) => handleAuthExpired(core, event);
  window.addEventListener('storage', onStorage);
  window.addEventListener(AUTH_EXPIRED_EVENT, onAuthExpired);
  const stopTray = subscribeTrayRequests(core, actions);
  core.start(actions);

  return {
    subscribe: core.subscribe,
    getSnapshot: core.getSnapshot,
    dispose: () => {
      window.removeEventListener('storage', onStorage);
      window.removeEventListener(AUTH_EXPIRED_EVENT, onAuthExpired);
      stopTray();
      core.dispose();
    },
  };
}
