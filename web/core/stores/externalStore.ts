/** What React reads a store through: `useSyncExternalStore` (or a transition, see `useStore`). */
export interface ExternalStore<T> {
  subscribe(listener: () => void): () => void;
  getSnapshot(): T;
}

/** A store that lives for the page; tests and the registry end it with `dispose`. */
export interface OwnedStore<T> extends ExternalStore<T> {
  dispose(): void;
}

/** The listener half of a store: snapshots are immutable, a change replaces the snapshot. */
export function createPublisher<T>(initial: T) {
  const listeners = new Set<() => void>();
  let snapshot = initial;
  return {
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    getSnapshot: (): T => snapshot,
    publish(next: T): void {
      if (Object.is(next, snapshot)) return;
      snapshot = next;
      for (const listener of [...listeners]) listener();
    },
  };
}
