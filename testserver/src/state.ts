import { randomBytes } from 'node:crypto';
import { seedData, type Agent, type SeedData } from './data/seed';

/** A scripted answer for one route, set through the test-control API. */
export interface RouteOverride {
  method?: string;
  path: string;
  status?: number;
  envelope?: Record<string, unknown>;
  rawBody?: string;
  delayMs?: number;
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

/** Everything the test server holds in memory. */
export class ServerState {
  data: SeedData = seedData();
  sessions = new Map<string, Session>();
  overrides: RouteOverride[] = [];
  requests: RequestRecord[] = [];
  disconnects: { agentId: string; reason: string; deviceId: string }[] = [];
  uploads = new Map<string, { name: string; type: string; bytes: Buffer }>();
  /** Signs upload addresses; new at every start so old signatures never match. */
  readonly uploadKey = randomBytes(32);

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
    this.sessions.set(session.token, session);
    return session;
  }

  agentOfToken(token: string): Agent | undefined {
    const session = this.sessions.get(token);
    return session && this.data.agents.find((agent) => agent.id === session.agentId);
  }

  findOverride(method: string, path: string): RouteOverride | undefined {
    const index = this.overrides.findIndex(
      (override) => override.path === path && (!override.method || override.method.toUpperCase() === method),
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
