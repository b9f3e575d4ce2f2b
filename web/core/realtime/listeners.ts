export type RealtimeListener<T = unknown> = (value: T) => void;

/**
 * Handlers by event type, called in registration order. Each call is isolated: a handler
 * that throws is reported on the console and the handlers after it still see the event.
 */
export class ListenerRegistry {
  private readonly handlers = new Map<string, RealtimeListener[]>();

  on<T>(type: string, handler: RealtimeListener<T>): () => void {
    const list = this.handlers.get(type) ?? [];
    list.push(handler as RealtimeListener);
    this.handlers.set(type, list);
    return () => this.off(type, handler);
  }

  /** Removes the first registration of the handler. */
  off<T>(type: string, handler: RealtimeListener<T>): void {
    const list = this.handlers.get(type);
    const index = list ? list.indexOf(handler as RealtimeListener) : -1;
    if (!list || index < 0) return;
    list.splice(index, 1);
    if (list.length === 0) this.handlers.delete(type);
  }

  has(type: string): boolean {
    return this.handlers.has(type);
  }

  emit(type: string, value: unknown): void {
    const list = this.handlers.get(type);
    if (!list) return;
    for (const handler of [...list]) {
      try {
        handler(value);
      } catch (error) {
        console.error(`realtime listener of "${type}" failed`, error);
      }
    }
  }
}
