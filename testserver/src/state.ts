import { createHash, randomBytes } from 'node:crypto';
import { seedData, type Agent, type SeedData } from './data/seed';

/** A scripted answer for one route, set through the test-control API. */
export interface RouteOverride {
  method?: string;
  path: string;
  status?: number;
  envelope?: Record<string, unknown>;
  rawBody?: string;
  delayMs?: number;
  /** Query parameters the request must carry ({"view": "chat"} holds back one tab's pages). */
  query?: Record<string, string>;
  /** How many requests it answers; absent: until cleared. */
  times?: number;
}

export interface RequestRecord {
  method: string;
  path: string;
  query: Record<string, string>;
  contentType: string;
  /** "Bearer" plus the agent the token belongs to; the token itself is never kept. */
  auth: { scheme: string; agentId: string | null } | null;
  uploadSignature: boolean;
  body: string;
}

export interface Session {
  token: string;
  agentId: string;
  sessionId: string;
}

/** What the server keeps of a session: never the token itself, so a saved state holds none. */
export type StoredSession = Omit<Session, 'token'>;

const tokenDigest = (token: string) => createHash('sha256').update(token).digest('base64url');

/** Everything the test server holds in memory. */
export class ServerState {
  data: SeedData = seedData();
  /** Keyed by the digest of the session's token. */
  sessions = new Map<string, StoredSession>();
  overrides: RouteOverride[] = [];
  requests: RequestRecord[] = [];
  disconnects: { agentId: string; reason: string; deviceId: string }[] = [];
  uploads = new Map<string, { name: string; type: string; bytes: Buffer }>();
  /** Signs upload addresses; new at every start so old signatures never match. */
  readonly uploadKey = randomBytes(32);
  /** Called after anything may have changed the data set (the state file saves then). */
  onChange: () => void = () => undefined;
  /** Writes a pending save of the state file at once. */
  flush: () => void = () => undefined;
  /** Called when sign-out ends a session (its sockets close then). */
  onSessionEnded: (session: StoredSession) => void = () => undefined;

  reset(): void {
    this.data = seedData();
    this.sessions.clear();
    this.overrides = [];
    this.requests = [];
    this.disconnects = [];
    this.uploads.clear();
  }

  openSession(agent: Agent): Session {
    const session: Session = {
      token: randomBytes(24).toString('base64url'),
      agentId: agent.id,
      sessionId: `s-${randomBytes(8).toString('hex')}`,
    };
    this.sessions.set(tokenDigest(session.token), { agentId: session.agentId, sessionId: session.sessionId });
    return session;
  }

  sessionOf(token: string): StoredSession | undefined {
    return token ? this.sessions.get(tokenDigest(token)) : undefined;
  }

  hasSession(sessionId: string): boolean {
    return [...this.sessions.values()].some((session) => session.sessionId === sessionId);
  }

  endSession(token: string): void {
    const session = this.sessionOf(token);
    if (!session) return;
    this.sessions.delete(tokenDigest(token));
    this.onSessionEnded(session);
  }

  agentOfToken(token: string): Agent | undefined {
    const session = this.sessionOf(token);
    return session && this.data.agents.find((agent) => agent.id === session.agentId);
  }

  findOverride(method: string, path: string, query: URLSearchParams): RouteOverride | undefined {
    const index = this.overrides.findIndex(
      (override) =>
        override.path === path &&
        (!override.method || override.method.toUpperCase() === method) &&
        Object.entries(override.query ?? {}).every(([name, value]) => query.get(name) === String(value)),
    );
    if (index < 0) return undefined;
    const override = this.overrides[index] as RouteOverride;
    if (override.times !== undefined) {
      override.times -= 1;
      if (override.times <= 0) this.overrides.splice(index, 1);
    }
    return override;
  }
}
