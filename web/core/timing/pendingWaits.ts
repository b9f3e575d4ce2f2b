/**
 * Waits that can all be cancelled at once. A cancelled wait never resolves, so a retry loop that
 * awaits it simply stops where it stood and is collected with its closure.
 */
export class PendingWaits {
  private readonly timers = new Set<ReturnType<typeof setTimeout>>();

  wait(ms: number): Promise<void> {
    return new Promise((resolve) => {
      const timer = setTimeout(() => {
        this.timers.delete(timer);
        resolve();
      }, ms);
      this.timers.add(timer);
    });
  }

  cancelAll(): void {
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
  }
}
