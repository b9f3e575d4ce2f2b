export { createSessionStore } from './sessionStore';
export type { SessionStore } from './sessionStore';
export type {
  SessionActions,
  SessionApi,
  SessionBridge,
  SessionDeps,
  SessionSnapshot,
  SessionSocket,
} from './sessionTypes';
export { AgentLoginChoiceRequired } from './loginProfile';
export { agentAvatarUrl, defaultAgentAvatar, withAgentAvatar } from './agentAvatar';
export {
  desktopClientStatus,
  effectiveAgentStatus,
  isAgentStatus,
  mobileClientStatus,
  presenceDevice,
} from './agentStatusRules';
export { showSignedOutModal, signedOutModalTitle } from './signedOutModal';
