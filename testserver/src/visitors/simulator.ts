import type { Conversation } from '../data/types';
import { newId } from '../routes/access';
import type { ServerState } from '../state';
import {
  assignQueued,
  visitorArrives,
  visitorLeaves,
  visitorRates,
  visitorTypes,
  visitorWrites,
} from './visitorActions';
import { visitorBrowses, visitorDeparts, visitorViewsPage } from './browsing';
import { CHANNELS, CITIES, PAGES, seededRandom, VISITOR_NAMES, visitorMessage } from './visitorScript';

export interface SimulatorSettings {
  enabled: boolean;
  /** The mean time between two steps; each wait is between half and one and a half of it. */
  intervalMs: number;
  seed: number;
  /** Simulated conversations open at a time. */
  maxOpen: number;
  /** Arrivals in all (chats and visits each); then visitors only write, rate and leave. */
  maxArrivals: number;
  /** Messages each visitor writes before leaving, going through every kind in turn. */
  messagesPerVisitor: number;
}

export interface SimulatorStats {
  steps: number;
  arrivals: number;
  messages: number;
  departures: number;
  /** Visitors who only browsed the site: arrivals, pages they opened, and those who left. */
  visits: number;
  pageViews: number;
  visitsEnded: number;
}

/** One thing a simulated visitor did. */
export interface SimulatorAction {
  kind: 'arrive' | 'typing' | 'write' | 'rate' | 'leave' | 'assign' | 'browse' | 'page' | 'depart' | 'idle';
  conversationId?: string;
  visitorId?: string;
  messageType?: string;
}

export const DEFAULT_SIMULATOR: SimulatorSettings = {
  enabled: false,
  intervalMs: 6000,
  seed: 1,
  maxOpen: 5,
  maxArrivals: 200,
  // One of every kind.
  messagesPerVisitor: 7,
};

/** Arrivals beyond this many queued conversations wait. */
const MAX_QUEUED = 3;
/** Visitors browsing the site at a time, and the pages each opens before leaving. */
const MAX_BROWSING = 4;
const PAGES_PER_VISIT = 3;

const visitSeed = (seed: number) => (seed ^ 0x5bd1e995) >>> 0;

const emptyStats = (): SimulatorStats => ({
  steps: 0,
  arrivals: 0,
  messages: 0,
  departures: 0,
  visits: 0,
  pageViews: 0,
  visitsEnded: 0,
});

interface Candidate {
  weight: number;
  run: () => SimulatorAction;
}

/** Runs one of the candidates, each as likely as its weight. */
function runWeighted(candidates: readonly Candidate[], random: () => number): SimulatorAction {
  const total = candidates.reduce((sum, candidate) => sum + candidate.weight, 0);
  let pick = random() * total;
  const chosen = candidates.find((candidate) => (pick -= candidate.weight) < 0) ?? candidates.at(-1);
  return chosen ? chosen.run() : { kind: 'idle' };
}

/**
 * Lets the demo live: visitors arrive, wait in the queue, write messages of every type, rate
 * when invited and leave, one step at a time, paced by a timer while enabled. The same seed
 * gives the same visitors and messages; arrivals and messages per visitor are bounded.
 */
export class VisitorSimulator {
  settings: SimulatorSettings;
  stats: SimulatorStats = emptyStats();
  private random: () => number;
  /** The visits have their own random source, so they leave the chats' sequence as it was. */
  private visitRandom: () => number;
  private owned: string[] = [];
  private written = new Map<string, number>();
  private typing = new Set<string>();
  /** Browsing visitors by id, with the pages each has opened. */
  private browsing = new Map<string, number>();
  private timer: NodeJS.Timeout | undefined;

  constructor(
    private readonly state: ServerState,
    private readonly initial: SimulatorSettings = DEFAULT_SIMULATOR,
  ) {
    this.settings = { ...initial };
    this.random = seededRandom(initial.seed);
    this.visitRandom = seededRandom(visitSeed(initial.seed));
    this.schedule();
  }

  configure(changes: Partial<SimulatorSettings>): void {
    const reseeded = changes.seed !== undefined && changes.seed !== this.settings.seed;
    this.settings = { ...this.settings, ...changes };
    if (reseeded) this.restart();
    this.schedule();
  }

  /** Back to the settings it started with, forgetting its visitors. */
  reset(): void {
    this.settings = { ...this.initial };
    this.restart();
    this.schedule();
  }

  stop(): void {
    clearTimeout(this.timer);
    this.timer = undefined;
  }

  step(): SimulatorAction {
    const action = runWeighted(this.candidates(), this.random);
    this.stats.steps += 1;
    this.state.onChange();
    return action;
  }

  /** One step of a browsing visitor: arrive, open a page or leave the site. */
  visitStep(): SimulatorAction {
    const action = runWeighted(this.visitCandidates(), this.visitRandom);
    this.state.onChange();
    return action;
  }

  private restart(): void {
    this.random = seededRandom(this.settings.seed);
    this.visitRandom = seededRandom(visitSeed(this.settings.seed));
    this.owned = [];
    this.written.clear();
    this.typing.clear();
    this.browsing.clear();
    this.stats = emptyStats();
  }

  private schedule(): void {
    this.stop();
    if (!this.settings.enabled) return;
    const wait = this.settings.intervalMs * (0.5 + this.random());
    this.timer = setTimeout(() => {
      this.step();
      this.visitStep();
      this.schedule();
    }, wait);
    this.timer.unref();
  }

  /** Those of the ids still open; an agent may have closed some meanwhile. */
  private stillOpen(ids: readonly string[]): Conversation[] {
    return ids
      .map((id) => this.state.data.conversations.find((conversation) => conversation.id === id))
      .filter(
        (conversation): conversation is Conversation =>
          conversation?.status === 'queue' || conversation?.status === 'active',
      );
  }

  private pickOf<T>(list: readonly T[], random = this.random): T {
    return list[Math.floor(random() * list.length)] as T;
  }

  private candidates(): Candidate[] {
    const open = this.stillOpen(this.owned);
    const queued = open.filter((conversation) => conversation.status === 'queue');
    const candidates: Candidate[] = [];
    if (
      open.length < this.settings.maxOpen &&
      queued.length < MAX_QUEUED &&
      this.stats.arrivals < this.settings.maxArrivals
    ) {
      candidates.push({ weight: 3, run: () => this.arrive() });
    }
    for (const conversation of open) {
      const written = this.written.get(conversation.id) ?? 0;
      if (written < this.settings.messagesPerVisitor)
        candidates.push({ weight: 4, run: () => this.write(conversation, written) });
      const invited = conversation.ratingInvitedAt !== '';
      const rated = this.state.data.ratings.some((rating) => rating.conversationId === conversation.id);
      if (invited && !rated) candidates.push({ weight: 3, run: () => this.rate(conversation) });
      // Visitors tire of waiting in the queue; the others leave once they have said everything.
      if (conversation.status === 'queue' ? written >= 2 : written >= this.settings.messagesPerVisitor) {
        candidates.push({ weight: 1, run: () => this.leave(conversation) });
      }
    }
    if (queued.length > 0 && this.random() < 0.2) {
      const agents = this.state.data.agents.filter((agent) => agent.status === 'online');
      if (agents.length)
        candidates.push({ weight: 1, run: () => this.assign(this.pickOf(queued), this.pickOf(agents).id) });
    }
    return candidates;
  }

  /** Visitors who only look around: they come, open pages and go, each step a "visitor.update". */
  private visitCandidates(): Candidate[] {
    const candidates: Candidate[] = [];
    for (const [id] of this.browsing) {
      const visitor = this.state.data.visitors.find((candidate) => candidate.id === id);
      if (!visitor?.online) this.browsing.delete(id);
    }
    if (this.browsing.size < MAX_BROWSING && this.stats.visits < this.settings.maxArrivals) {
      candidates.push({ weight: 2, run: () => this.browse() });
    }
    for (const [id, pages] of this.browsing) {
      if (pages < PAGES_PER_VISIT) candidates.push({ weight: 2, run: () => this.viewPage(id) });
      else candidates.push({ weight: 1, run: () => this.depart(id) });
    }
    return candidates;
  }

  private browse(): SimulatorAction {
    const number = this.stats.visits;
    const visitor = visitorBrowses(this.state, {
      name: VISITOR_NAMES[(number + 5) % VISITOR_NAMES.length],
      channel: this.pickOf(CHANNELS, this.visitRandom),
      city: this.pickOf(CITIES, this.visitRandom),
      page: this.pickOf(PAGES, this.visitRandom),
    });
    this.browsing.set(visitor.id, 1);
    this.stats.visits += 1;
    return { kind: 'browse', visitorId: visitor.id };
  }

  private viewPage(visitorId: string): SimulatorAction {
    visitorViewsPage(this.state, visitorId, this.pickOf(PAGES, this.visitRandom));
    this.browsing.set(visitorId, (this.browsing.get(visitorId) ?? 0) + 1);
    this.stats.pageViews += 1;
    return { kind: 'page', visitorId };
  }

  private depart(visitorId: string): SimulatorAction {
    visitorDeparts(this.state, visitorId);
    this.browsing.delete(visitorId);
    this.stats.visitsEnded += 1;
    return { kind: 'depart', visitorId };
  }

  private arrive(): SimulatorAction {
    const number = this.stats.arrivals;
    const conversation = visitorArrives(this.state, {
      name: VISITOR_NAMES[number % VISITOR_NAMES.length],
      channel: this.pickOf(CHANNELS),
      city: this.pickOf(CITIES),
      page: this.pickOf(PAGES),
    });
    this.owned.push(conversation.id);
    this.stats.arrivals += 1;
    return { kind: 'arrive', conversationId: conversation.id };
  }

  private write(conversation: Conversation, written: number): SimulatorAction {
    const message = visitorMessage(written, newId(this.state, 'f'));
    // A text is typed first: its preview shows for a step before it is sent.
    if (message.messageType === 'text' && !this.typing.has(conversation.id)) {
      this.typing.add(conversation.id);
      visitorTypes(this.state, conversation.id, message.content ?? '');
      return { kind: 'typing', conversationId: conversation.id };
    }
    this.typing.delete(conversation.id);
    visitorWrites(this.state, conversation.id, message);
    this.written.set(conversation.id, written + 1);
    this.stats.messages += 1;
    return { kind: 'write', conversationId: conversation.id, messageType: message.messageType };
  }

  private rate(conversation: Conversation): SimulatorAction {
    visitorRates(this.state, conversation.id, 3 + Math.floor(this.random() * 3), '服务很好');
    return { kind: 'rate', conversationId: conversation.id };
  }

  private leave(conversation: Conversation): SimulatorAction {
    visitorLeaves(this.state, conversation.id);
    this.owned = this.owned.filter((id) => id !== conversation.id);
    this.written.delete(conversation.id);
    this.typing.delete(conversation.id);
    this.stats.departures += 1;
    return { kind: 'leave', conversationId: conversation.id };
  }

  private assign(conversation: Conversation, agentId: string): SimulatorAction {
    assignQueued(this.state, conversation.id, agentId);
    return { kind: 'assign', conversationId: conversation.id };
  }
}
