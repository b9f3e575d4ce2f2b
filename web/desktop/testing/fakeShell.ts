import type { NimbrelInternals } from '../nimbrel';

type Answer = (args: Record<string, unknown>) => unknown;

interface Listener {
  event: string;
  eventId: number;
  handler: number;
}

/**
 * A stand-in for the shell's page global in tests: records every call, answers each command
 * through a handler (null when none; a thrown value becomes the rejection) and delivers events
 * to the callbacks registered with "plugin:event|listen".
 */
export class FakeShell implements NimbrelInternals {
  readonly metadata = { currentWindow: { label: 'main' } };
  readonly calls: Array<{ command: string; args: Record<string, unknown> }> = [];
  private readonly answers = new Map<string, Answer>();
  private readonly callbacks = new Map<number, (message: { event: string; id: number; payload: unknown }) => void>();
  private listeners: Listener[] = [];
  private nextId = 1;

  answer(command: string, answer: Answer): this {
    this.answers.set(command, answer);
    return this;
  }

  invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
    this.calls.push({ command, args });
    if (command === 'plugin:event|listen') {
      const eventId = this.nextId++;
      this.listeners.push({ event: String(args.event), eventId, handler: Number(args.handler) });
      return Promise.resolve(eventId);
    }
    if (command === 'plugin:event|unlisten') {
      this.listeners = this.listeners.filter((listener) => listener.eventId !== args.eventId);
      return Promise.resolve(null);
    }
    const answer = this.answers.get(command);
    try {
      return Promise.resolve(answer ? answer(args) : null);
    } catch (error) {
      return Promise.reject(error);
    }
  }

  transformCallback(callback: (message: { event: string; id: number; payload: unknown }) => void): number {
    const id = this.nextId++;
    this.callbacks.set(id, callback);
    return id;
  }

  unregisterCallback(id: number): void {
    this.callbacks.delete(id);
  }

  /** Sends an event to every page listener of that name. */
  emit(event: string, payload: unknown): void {
    for (const listener of this.listeners.filter((entry) => entry.event === event)) {
      this.callbacks.get(listener.handler)?.({ event, id: listener.eventId, payload });
    }
  }

  listenerCount(event: string): number {
    return this.listeners.filter((listener) => listener.event === event).length;
  }

  commands(command: string): Array<Record<string, unknown>> {
    return this.calls.filter((call) => call.command === command).map((call) => call.args);
  }

  names(): string[] {
    return this.calls.map((call) => call.command);
  }
}
