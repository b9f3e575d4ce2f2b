type Cleanup = () => void;

/**
 * Runs `start` whenever the inputs change, tearing the previous run down first, like an effect
 * keyed by its dependencies. `inputs` answering null means "not active".
 */
export class Reaction<T extends readonly unknown[]> {
  private current: T | null = null;
  private cleanup: Cleanup | undefined;

  constructor(
    private readonly inputs: () => T | null,
    private readonly start: (values: T) => Cleanup | void,
  ) {}

  update(): void {
    const next = this.inputs();
    if (sameInputs(this.current, next)) return;
    this.stop();
    this.current = next;
    if (next) this.cleanup = this.start(next) ?? undefined;
  }

  dispose(): void {
    this.stop();
    this.current = null;
  }

  private stop(): void {
    const cleanup = this.cleanup;
    this.cleanup = undefined;
    cleanup?.();
  }
}

function sameInputs(a: readonly unknown[] | null, b: readonly unknown[] | null): boolean {
  if (a === null || b === null) return a === b;
  return a.length === b.length && a.every((value, index) => Object.is(value, b[index]));
}

/**
 * Keeps a set of reactions in step with the state they read. A reaction that changes the state
 * while starting only marks another pass, so no reaction is entered twice at once.
 */
export class ReactionSet {
  private readonly reactions: Reaction<readonly unknown[]>[] = [];
  private running = false;
  private again = false;
  private disposed = false;

  add<T extends readonly unknown[]>(inputs: () => T | null, start: (values: T) => Cleanup | void): void {
    this.reactions.push(new Reaction(inputs, start) as unknown as Reaction<readonly unknown[]>);
  }

  update(): void {
    if (this.disposed) return;
    if (this.running) {
      this.again = true;
      return;
    }
    this.running = true;
    try {
      do {
        this.again = false;
        for (const reaction of this.reactions) {
          if (this.disposed) return;
          reaction.update();
        }
      } while (this.again);
    } finally {
      this.running = false;
    }
  }

  dispose(): void {
    this.disposed = true;
    for (const reaction of this.reactions) reaction.dispose();
  }
}
