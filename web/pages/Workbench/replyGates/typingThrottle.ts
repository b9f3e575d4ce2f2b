export const TYPING_CHANGE_MS = 300;
export const TYPING_REPEAT_MS = 1500;

/** A typing frame task: false means it was not sent. */
export type TypingTask = () => boolean | void;

/**
 * Lets typing frames out at most every 300 ms on a change and every 1,500 ms for the same
 * state; only the latest pending call runs, an immediate one (a stop) goes out at once.
 */
export class TypingThrottle {
  private key: string | undefined;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private generation = 0;
  private lastSentAt = Number.NEGATIVE_INFINITY;
  private lastValue: string | undefined;

  constructor(
    private readonly changeMs = TYPING_CHANGE_MS,
    private readonly repeatMs = TYPING_REPEAT_MS,
  ) {}

  schedule(key: string, value: string, task: TypingTask, immediate = false): void {
    if (key !== this.key) {
      this.reset();
      this.key = key;
    }
    this.cancel();
    const generation = this.generation;
    const limit = value === this.lastValue ? this.repeatMs : this.changeMs;
    const delay = immediate ? 0 : Math.max(0, limit - (Date.now() - this.lastSentAt));
    const run = () => {
      if (generation !== this.generation) return;
      this.timer = undefined;
      if (task() !== false) {
        this.lastValue = value;
        this.lastSentAt = Date.now();
      }
    };
    if (delay === 0) run();
    else this.timer = setTimeout(run, delay);
  }

  reset(): void {
    this.cancel();
    this.key = undefined;
    this.lastSentAt = Number.NEGATIVE_INFINITY;
    this.lastValue = undefined;
  }

  private cancel() {
    this.generation += 1;
    if (this.timer !== undefined) clearTimeout(this.timer);
    this.timer = undefined;
  }
}
