import type { AgentProfile } from '../api/agentProfile';
import type { ApiClientOperations, LoginChoice } from '../api/client';
import type { AgentSocket } from '../realtime/agentSocket';
import type { DesktopBridge, DiagnosticDetail } from '../desktopPort';
import type { UnsentWork } from './unsentWork';

/** The operations of `ApiClient` that the session calls. */
export type SessionApi = Pick<
  ApiClientOperations,
  | 'login'
  | 'smsLogin'
  | 'exchangeSsoTicket'
  | 'getCurrentAgentIdentity'
  | 'getWorkbenchBootstrap'
  | 'updateAgentStatus'
  | 'saveMobilePushWithDesktop'
>;

export type SessionSocket = Pick<AgentSocket, 'connect' | 'disconnect' | 'on'>;

export type SessionBridge = Pick<
  DesktopBridge,
  | 'isDesktop'
  | 'reportStatus'
  | 'onCloseRequested'
  | 'onTrayStatusChange'
  | 'completeTrayAction'
  | 'discardPendingNotificationOpen'
>;

export interface SessionDeps {
  api: SessionApi;
  socket: SessionSocket;
  getBridge: () => Promise<SessionBridge>;
  logDiagnostic: (event: string, detail?: DiagnosticDetail) => void;
  showSignedOutModal: (message: string) => void;
  /** The drafts and unsent sends kept on the device for the sign-in. */
  unsentWork: Pick<UnsentWork, 'clear'>;
}

export interface SessionActions {
  login(account: string, password: string, rememberLogin: boolean, choice?: LoginChoice | null): Promise<AgentProfile>;
  loginWithSms(phone: string, code: string, choice?: LoginChoice | null): Promise<AgentProfile>;
  loginWithSsoTicket(ticket: string): Promise<AgentProfile>;
  prepareSsoSwitch(): void;
  logout(): void;
  updateProfile(patch: Partial<AgentProfile> & Record<string, unknown>): void;
  setStatus(status: string): Promise<void>;
  setMobilePushWithDesktop(flag: boolean): Promise<void>;
}

/** What pages read from the `session` store. */
export interface SessionSnapshot extends SessionActions {
  /** "" at load when nothing is stored, null after a sign-out. */
  token: string | null;
  agent: AgentProfile | null;
  isLogged: boolean;
  /** A mobile-notify save of the current token runs. */
  mobilePushSaving: boolean;
}
