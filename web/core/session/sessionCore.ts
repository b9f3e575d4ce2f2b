import type { AgentProfile } from '../api/agentProfile';
import { getAuthToken, readAgentProfile, saveSession } from './localSession';
import { buildNotificationScope } from '../notificationScope';
import { createPublisher } from '../stores/externalStore';
import { ReactionSet } from '../stores/reaction';
import { withAgentAvatar } from './agentAvatar';
import type { SessionActions, SessionDeps, SessionSnapshot } from './sessionTypes';

/** The scope of a sign-in, as the shell knows it. */
export function sessionScope(profile: AgentProfile | null, token: string | null | undefined): string {
  return buildNotificationScope({
    merchantId: profile?.merchantId,
    agentId: profile?.id,
    sessionId: profile?.sessionId,
    authToken: token,
  });
}

/**
 * The session's state and the guards every asynchronous step applies. The store's state is also
 * its "latest" reference: both change together and synchronously, so a sign-out is seen at once
 * by every result that arrives after it.
 */
export class SessionCore {
  token: string | null = getAuthToken();
  agent: AgentProfile | null = withAgentAvatar(readAgentProfile());
  mobilePushSavingToken: string | null = null;
  mobilePushSaveCount = 0;
  /** A status change began here since the last presence snapshot was asked for: that one is older. */
  statusChangedSinceSnapshot = false;
  readonly reactions = new ReactionSet();
  private readonly publisher = createPublisher<SessionSnapshot | null>(null);
  private actions: SessionActions | null = null;
  private disposed = false;

  constructor(readonly deps: SessionDeps) {}

  get isLogged(): boolean {
    return Boolean(this.token) && this.agent !== null;
  }

  /** The step that captured `token` may apply its result: it is still this window's and the stored one. */
  isCurrent(token: string | null | undefined): boolean {
    return Boolean(token) && this.token === token && getAuthToken() === token;
  }

  /** Same agent of the same merchant. */
  static sameAgent(a: AgentProfile | null, b: AgentProfile | null): boolean {
    return a !== null && b !== null && a.id === b.id && a.merchantId === b.merchantId;
  }

  adopt(token: string | null, agent: AgentProfile | null): void {
    // What the agent left unsent belongs to one sign-in: a sign-out or another sign-in forgets it.
    if (sessionScope(agent, token) !== sessionScope(this.agent, this.token)) this.deps.unsentWork.clear();
    this.token = token;
    this.agent = agent;
    this.commit();
  }

  saveAndAdopt(token: string, profile: AgentProfile): void {
    saveSession(token, profile);
    this.adopt(token, profile);
  }

  signedOut(): void {
    this.adopt(null, null);
  }

  /** Drops the shell's pending toast open of this sign-in; nothing waits for it. */
  discardNotificationOpen(profile: AgentProfile | null, token: string | null): void {
    const scope = sessionScope(profile, token);
    if (!scope) return;
    this.deps
      .getBridge()
      .then((bridge) => (bridge.isDesktop ? bridge.discardPendingNotificationOpen(scope) : undefined))
      .catch(() => undefined);
  }

  start(actions: SessionActions): void {
    this.actions = actions;
    this.commit();
  }

  commit(): void {
    if (this.disposed || !this.actions) return;
    this.reactions.update();
    const { token, agent } = this;
    const mobilePushSaving = token !== null && token !== '' && this.mobilePushSavingToken === token;
    const previous = this.publisher.getSnapshot();
    if (
      previous &&
      previous.token === token &&
      previous.agent === agent &&
      previous.mobilePushSaving === mobilePushSaving
    ) {
      return;
    }
    this.publisher.publish({ ...this.actions, token, agent, isLogged: this.isLogged, mobilePushSaving });
  }

  dispose(): void {
    this.disposed = true;
    this.reactions.dispose();
  }

  get isDisposed(): boolean {
    return this.disposed;
  }

  subscribe = (listener: () => void): (() => void) => this.publisher.subscribe(listener);

  getSnapshot = (): SessionSnapshot => {
    const snapshot = this.publisher.getSnapshot();
    if (!snapshot) throw new Error('session store used before it started');
    return snapshot;
  };
}
