import {
  busyError,
  cancelledError,
  identityChangedError,
  notConnectedError,
  resultUnknownError,
  serverCommandError,
  timeoutError,
} from './commandError';
import { isRecord } from '../records/readers';
import { frameRecord, type RealtimeFrame } from './frames';
import { RealtimeEvent } from './events';

/** What the channel needs of a socket. */
export type CommandSocket = Pick<WebSocket, 'readyState' | 'send'>;

export interface CommandOptions {
  timeoutMs?: number;
  /** A read may be cancelled and times out with "REQUEST_TIMEOUT"; a write's result is then unknown. */
  readOnly?: boolean;
}

interface PendingCommand {
  resolve(value: unknown): void;
  reject(reason: unknown): void;
  cleanup(): void;
}

export const DEFAULT_COMMAND_TIMEOUT_MS = 30000;
export const MAX_PENDING_COMMANDS = 64;
const SOCKET_OPEN = 1;
const CANCEL_CAPABILITY = 'command.cancel.v1';

/**
 * Request and answer over the realtime socket, for the commands the server advertised in
 * its "connected" frame. It never opens or closes sockets: the connection hands it each
 * socket, each loss and every received frame first.
 */
export class CommandChannel {
  private socket: CommandSocket | null = null;
  private scope: string | null = null;
  private scopeGetter: (() => string) | null = null;
  private capabilities = new Set<string>();
  private serverReady = false;
  private commandSeq = 0;
  private readonly pendingCommands = new Map<string, PendingCommand>();

  constructor(private readonly defaultTimeoutMs = DEFAULT_COMMAND_TIMEOUT_MS) {}

  /** True when the scope changed; the connection of the old scope is then forgotten. */
  setScope(scope: string, getter: (() => string) | null): boolean {
    this.scopeGetter = getter;
    if (scope === this.scope) return false;
    this.scope = scope;
    this.forgetConnection();
    return true;
  }

  reset(): void {
    this.scope = null;
    this.scopeGetter = null;
    this.forgetConnection();
  }

  attach(socket: CommandSocket): void {
    this.rejectAllPending();
    this.socket = socket;
    this.serverReady = false;
  }

  /** A lost socket keeps the advertised commands (they fail until it is back); a manual close forgets them. */
  detach(socket: CommandSocket, manual = false): void {
    if (socket !== this.socket) return;
    this.socket = null;
    this.serverReady = false;
    this.rejectAllPending();
    if (manual) this.capabilities.clear();
  }

  /** True when the frame answered a pending command (or belonged to a foreign identity). */
  receive(socket: CommandSocket, frame: RealtimeFrame): boolean {
    if (socket !== this.socket) return false;
    if (!this.checkScope()) return true;
    if (frame.type === RealtimeEvent.connected) {
      this.capabilities = advertisedCapabilities(frameRecord(frame));
      this.serverReady = true;
      return false;
    }
    if (!frame.requestId || (frame.type !== 'command.result' && frame.type !== 'error')) return false;
    const pending = this.pendingCommands.get(frame.requestId);
    if (!pending) return false;
    this.pendingCommands.delete(frame.requestId);
    pending.cleanup();
    if (frame.type === 'command.result') pending.resolve(frame.data);
    else pending.reject(serverCommandError(frameRecord(frame)));
    return true;
  }

  /**
   * Sends a command; nothing when the server did not advertise it (the caller then uses REST).
   * An aborted signal and a changed identity fail even a command that is not advertised.
   */
  request<T = unknown>(
    command: string,
    conversationId: string,
    payload: unknown,
    signal?: AbortSignal,
    options: CommandOptions = {},
  ): Promise<T> | undefined {
    if (signal?.aborted) return Promise.reject(abortReason(signal));
    if (!this.checkScope()) return Promise.reject(identityChangedError());
    if (!this.capabilities.has(`${command}.v1`)) return undefined;
    const socket = this.socket;
    if (!this.serverReady || !socket || socket.readyState !== SOCKET_OPEN) return Promise.reject(notConnectedError());
    if (this.pendingCommands.size >= MAX_PENDING_COMMANDS) return Promise.reject(busyError());
    const requestId = this.nextRequestId();
    return new Promise<T>((resolve, reject) => {
      const settle = (error: unknown) => {
        if (this.pendingCommands.get(requestId) !== entry) return;
        this.pendingCommands.delete(requestId);
        entry.cleanup();
        reject(error);
      };
      const onTimeout = () => {
        this.sendCancel(socket, requestId, options.readOnly);
        settle(options.readOnly ? timeoutError() : resultUnknownError());
      };
      const onAbort = () => {
        this.sendCancel(socket, requestId, options.readOnly);
        settle(signal?.reason ?? cancelledError());
      };
      const timer = setTimeout(onTimeout, Math.max(1, options.timeoutMs ?? this.defaultTimeoutMs));
      const entry: PendingCommand = {
        resolve: resolve as (value: unknown) => void,
        reject,
        cleanup: () => {
          clearTimeout(timer);
          signal?.removeEventListener('abort', onAbort);
        },
      };
      this.pendingCommands.set(requestId, entry);
      signal?.addEventListener('abort', onAbort, { once: true });
      try {
        socket.send(JSON.stringify({ type: command, requestId, conversationId, payload }));
      } catch {
        settle(resultUnknownError());
      }
    });
  }

  private checkScope(): boolean {
    if (!this.scopeGetter || this.scopeGetter() === this.scope) return true;
    this.scope = null;
    this.forgetConnection();
    return false;
  }

  private forgetConnection(): void {
    this.socket = null;
    this.serverReady = false;
    this.capabilities.clear();
    this.rejectAllPending();
  }

  private rejectAllPending(): void {
    const pending = [...this.pendingCommands.values()];
    this.pendingCommands.clear();
    for (const entry of pending) {
      entry.cleanup();
      entry.reject(resultUnknownError());
    }
  }

  /** Only a read is cancelled, and only on the socket it went out on. */
  private sendCancel(socket: CommandSocket, requestId: string, readOnly: boolean | undefined): void {
    if (!readOnly || !this.capabilities.has(CANCEL_CAPABILITY)) return;
    if (socket !== this.socket || socket.readyState !== SOCKET_OPEN) return;
    try {
      socket.send(JSON.stringify({ type: 'command.cancel', payload: { requestId } }));
    } catch {
      // the command has failed already; a lost cancel only costs the server some work
    }
  }

  private nextRequestId(): string {
    this.commandSeq += 1;
    return `cmd-${Date.now()}-${this.commandSeq}-${Math.random().toString(36).slice(2, 10)}`;
  }
}

function advertisedCapabilities(record: unknown): Set<string> {
  const listed = isRecord(record) && Array.isArray(record.capabilities) ? record.capabilities : [];
  return new Set(listed.filter((entry): entry is string => typeof entry === 'string'));
}

function abortReason(signal: AbortSignal): unknown {
  return signal.reason ?? new DOMException('The operation was aborted.', 'AbortError');
}

/** The one command channel of this window. */
export const commandChannel = new CommandChannel();
