/** What React reads a store through: `useSyncExternalStore` (or a transition, see `useStore`). */
export interface ExternalStore<T> {
  subscribe(listener: () => void): () => void;
  getSnapshot(): T;
}

/** A store that lives for the page; tests and the registry end it with `dispose`. */
export interface OwnedStore<T> extends ExternalStore<T> {
  dispose(): void;
}

/** Runs a callback once, later: how a batching publisher waits before it tells its listeners. */
export type Scheduler = (callback: () => void) => void;

/**
 * The listener half of a store: snapshots are immutable, a change replaces the snapshot. With a
 * scheduler, the snapshot is current at once and the listeners hear of any number of changes once,
 * when the scheduler runs.
 */
export function createPublisher<T>(initial: T, schedule?: Scheduler) {
  const listeners = new Set<() => void>();
  let snapshot = initial;
  let pending = false;
  const notify = () => {
    pending = false;
    for (const listener of [...listeners]) listener();
  };
  return {
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    getSnapshot: (): T => snapshot,
    publish(next: T): void {
      if (Object.is(next, snapshot)) return;
      snapshot = next;
      if (!schedule) notify();
      else if (!pending) {
        pending = true;
        schedule(notify);
      }
    },
  };
}
