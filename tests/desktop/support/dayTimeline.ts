/**
 * What the working day was doing when: its events (switches, replies, reconnects, the restart,
 * window rounds, page visits...) with their start and end, and the main page's long tasks set
 * against them, so that a long task is told by the moment it ran and what was going on then.
 */

/** A task this soon after an event's end still counts as that event's work (its renders and loads). */
const AFTERMATH_MS = 1000;

export interface DayEvent {
  what: string;
  fromMs: number;
  toMs: number;
}

/** A long task of the page: its start on the wall clock (ms since the epoch) and its length. */
export interface PageTask {
  atMs: number;
  ms: number;
}

export interface TaskTimeline {
  /** "at s, length, what the day was doing", in the order they ran. */
  tasks: string[];
  /** The count of long tasks by what the day was doing. */
  byActivity: Record<string, number>;
  /** The day's events, "from s–to s what", in order. */
  events: string[];
}

export class DayTimeline {
  readonly events: DayEvent[] = [];

  constructor(private readonly startedMs: number) {}

  /** Runs `step`, recorded as the event `what` from its start to its end (also when it fails). */
  async during<T>(what: string, step: () => Promise<T>): Promise<T> {
    const event = { what, fromMs: Date.now(), toMs: Number.POSITIVE_INFINITY };
    this.events.push(event);
    try {
      return await step();
    } finally {
      event.toMs = Date.now();
    }
  }

  /**
   * The events under way at `atMs` (or just ended), the latest begun first; "traffic" when none,
   * and the sign-in with the first render before the day began.
   */
  activityAt(atMs: number): string {
    if (atMs < this.startedMs) return 'sign-in and first render';
    const under = this.events.filter((event) => event.fromMs <= atMs && atMs <= event.toMs + AFTERMATH_MS);
    if (under.length === 0) return 'traffic';
    return [...new Set(under.reverse().map((event) => event.what))].join(' + ');
  }

  /** The tasks longer than `overMs` set against the events. */
  timeline(tasks: readonly PageTask[], overMs: number): TaskTimeline {
    const seconds = (ms: number) => ((ms - this.startedMs) / 1000).toFixed(1);
    const byActivity: Record<string, number> = {};
    const lines: string[] = [];
    for (const task of [...tasks].sort((a, b) => a.atMs - b.atMs)) {
      if (task.ms <= overMs) continue;
      const activity = this.activityAt(task.atMs);
      byActivity[activity] = (byActivity[activity] ?? 0) + 1;
      lines.push(`${seconds(task.atMs)} s ${Math.round(task.ms)} ms ${activity}`);
    }
    const events = this.events.map((event) => `${seconds(event.fromMs)}–${seconds(event.toMs)} s ${event.what}`);
    return { tasks: lines, byActivity, events };
  }
}
