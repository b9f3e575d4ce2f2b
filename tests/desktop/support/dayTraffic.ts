/**
 * The outside world of a working day: visitor traffic from the server's simulator at a
 * compressed pace, with the colleagues' side of it (claims), and the faults of the network
 * (socket drops and stalls) at random moments.
 */
import type { DayServer } from './dayServer';

// The simulator's own random source (mulberry32): a day can be run again the same way.
export { seededRandom } from '../../../testserver/src/visitors/visitorScript';

export const DESKTOP_AGENT = 'a-1002';
export const BROWSER_AGENT = 'a-1003';

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

interface SimulatorStats {
  arrivals: number;
  messages: number;
}

interface StepAnswer {
  actions: Array<{ kind: string; conversationId?: string }>;
  stats: SimulatorStats;
}

export interface TrafficFigures {
  conversations: number;
  messagesPerVisitor: number;
  maxOpen: number;
  trafficMs: number;
}

/**
 * Steps the simulator so that its messages spread over the traffic time; each arrival is
 * claimed by one of the two agents at once. Paused while `paused` is set; ends when every
 * visitor has arrived and written, or when stopped.
 */
export class Traffic {
  private paused = false;
  /** A round of steps under way: its frames still reach the agents after a pause was asked for. */
  private stepping: Promise<void> = Promise.resolve();
  stopped = false;
  /** Conversations claimed, by agent. */
  readonly claimed = new Map<string, string>();
  messages = 0;
  arrivals = 0;
  private before = { messages: 0, arrivals: 0 };
  private seed = 11;

  constructor(
    private readonly server: DayServer,
    private readonly figures: TrafficFigures,
    private readonly random: () => number,
  ) {}

  get target(): number {
    return this.figures.conversations * this.figures.messagesPerVisitor;
  }

  /** Every visitor came; the simulator has nothing left to do (visitors it lost at a restart write no more). */
  private idle = false;

  get done(): boolean {
    return this.arrivals >= this.figures.conversations && (this.messages >= this.target || this.idle);
  }

  /** The simulator's settings: a fresh simulator after a restart gets the visitors still to come. */
  async configure(): Promise<void> {
    this.before = { messages: this.messages, arrivals: this.arrivals };
    await this.server.control('simulator', {
      enabled: false,
      seed: this.seed++,
      maxOpen: this.figures.maxOpen,
      maxArrivals: Math.max(1, this.figures.conversations - this.arrivals),
      messagesPerVisitor: this.figures.messagesPerVisitor,
    });
  }

  get isPaused(): boolean {
    return this.paused;
  }

  /** Pauses after the round under way, and a moment for its frames to arrive. */
  async pause(): Promise<void> {
    this.paused = true;
    await this.stepping;
    await sleep(2000);
  }

  resume(): void {
    this.paused = false;
  }

  async run(startedAt: number): Promise<void> {
    while (!this.stopped && !this.done) {
      if (this.paused) {
        await sleep(200);
        continue;
      }
      const remainingMs = Math.max(2000, this.figures.trafficMs - (Date.now() - startedAt));
      // About one and a half steps per message (typing previews, arrivals, ratings, departures).
      const steps = Math.min(200, Math.max(1, Math.ceil(((this.target - this.messages) * 1.6) / (remainingMs / 250))));
      const round = this.round(steps);
      this.stepping = round;
      await round;
      await sleep(250);
    }
  }

  private async round(steps: number): Promise<void> {
    try {
      const answer = await this.server.control<StepAnswer>('simulator/step', { count: steps });
      if (this.random() < 0.3) await this.server.control('simulator/step', { count: 1, lane: 'visits' });
      this.messages = this.before.messages + answer.stats.messages;
      this.arrivals = this.before.arrivals + answer.stats.arrivals;
      this.idle = answer.actions.every((action) => action.kind === 'idle');
      for (const action of answer.actions) {
        if (action.kind === 'arrive' && action.conversationId) await this.claim(action.conversationId);
      }
    } catch {
      // The server is restarting: the next round tries again.
    }
  }

  private async claim(conversationId: string): Promise<void> {
    const agentId = this.random() < 0.6 ? DESKTOP_AGENT : BROWSER_AGENT;
    const claimed = await this.server.api(agentId, 'POST', `/conversations/${conversationId}/claim`, {});
    if (claimed) this.claimed.set(conversationId, agentId);
  }
}

interface Connection {
  id: string;
  agentId: string;
  open: boolean;
}

/** Open connections of the agent, by id. */
async function connectionsOf(server: DayServer, agentId: string): Promise<Set<string>> {
  const all = await server.control<Connection[]>('realtime/connections').catch(() => [] as Connection[]);
  return new Set(all.filter((entry) => entry.agentId === agentId && entry.open).map((entry) => entry.id));
}

/**
 * Cuts the agent's socket (a drop, or a stall the client has to notice itself) and waits for the
 * client to come back on a new connection. True when it did.
 */
export async function cutAndAwaitReconnect(
  server: DayServer,
  agentId: string,
  kind: 'drop' | 'stall',
  timeoutMs = 90_000,
): Promise<boolean> {
  const before = await connectionsOf(server, agentId);
  if (kind === 'drop') await server.control('realtime/drop', { agentId });
  else await server.control('realtime/stall', { agentId, stalled: true });
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const now = await connectionsOf(server, agentId);
    if ([...now].some((id) => !before.has(id))) return true;
    await sleep(250);
  }
  return false;
}

/** `count` moments spread over `spanMs`, each at a random place in its own share of the span. */
export function spreadMoments(count: number, spanMs: number, random: () => number): number[] {
  return Array.from({ length: count }, (_, index) => ((index + 0.15 + 0.7 * random()) * spanMs) / count);
}
