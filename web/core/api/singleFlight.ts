/** An abort error of the platform's kind, as the callers of a shared read expect it. */
export function abortError(message: string): DOMException {
  return new DOMException(message, 'AbortError');
}

interface Flight {
  promise: Promise<unknown>;
  next?: Promise<unknown>;
}

/**
 * Shares one run per key while it is in flight. A forced call queues at most one follow-up
 * run that starts after the current one settles; `clear` invalidates queued follow-ups.
 */
export class SingleFlight {
  private readonly entries = new Map<string, Flight>();
  private epoch = 0;

  run<T>(key: string, task: () => Promise<T>, force = false): Promise<T> {
    const entry = this.entries.get(key);
    if (entry) {
      if (!force || entry.next) return (entry.next ?? entry.promise) as Promise<T>;
      const epoch = this.epoch;
      const settled = () => undefined;
      entry.next = entry.promise.then(settled, settled).then(() => {
        if (epoch !== this.epoch) throw abortError('Request invalidated');
        return this.run(key, task);
      });
      return entry.next as Promise<T>;
    }
    // Started after the current step, so a task that throws becomes a failed result.
    const flight: Flight = { promise: Promise.resolve().then(task) };
    this.entries.set(key, flight);
    const forget = () => {
      if (this.entries.get(key) === flight) this.entries.delete(key);
    };
    flight.promise.then(forget, forget);
    return flight.promise as Promise<T>;
  }

  clear(): void {
    this.epoch += 1;
    this.entries.clear();
  }
}
