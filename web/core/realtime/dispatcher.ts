import { readRealtimeEvent, type RealtimeEventName, type RealtimeEventOf } from './events';
import { ListenerRegistry } from './listeners';

/** Where the event values come from: the connection, or a test's stand-in for it. */
export interface RealtimeSource {
  on(type: string, handler: (value: unknown) => void): () => void;
}

export type RealtimeEventHandler<K extends RealtimeEventName> = (event: RealtimeEventOf<K>) => void;

/**
 * Typed events of one connection. Each event value is read once, however many listeners the
 * event has; the connection is listened to only for names that have listeners here.
 */
export class RealtimeDispatcher {
  private readonly listeners = new ListenerRegistry();
  private readonly sourceRemovers = new Map<string, () => void>();

  constructor(private readonly source: RealtimeSource) {}

  on<K extends RealtimeEventName>(name: K, handler: RealtimeEventHandler<K>): () => void {
    if (!this.listeners.has(name)) {
      this.sourceRemovers.set(
        name,
        this.source.on(name, (value) => this.deliver(name, value)),
      );
    }
    this.listeners.on(name, handler);
    return () => {
      this.listeners.off(name, handler);
      if (this.listeners.has(name)) return;
      this.sourceRemovers.get(name)?.();
      this.sourceRemovers.delete(name);
    };
  }

  private deliver<K extends RealtimeEventName>(name: K, value: unknown): void {
    const event: unknown = readRealtimeEvent(name, value);
    if (event !== null) this.listeners.emit(name, event);
  }
}

const dispatchers = new WeakMap<RealtimeSource, RealtimeDispatcher>();

/** The one dispatcher of a connection, made on first use. */
export function realtimeEvents(source: RealtimeSource): RealtimeDispatcher {
  let dispatcher = dispatchers.get(source);
  if (!dispatcher) {
    dispatcher = new RealtimeDispatcher(source);
    dispatchers.set(source, dispatcher);
  }
  return dispatcher;
}
