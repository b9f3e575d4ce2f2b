import type { CommandChannel } from '../commandChannel';
import type { RealtimeFrame } from '../frames';

type Handler = ((event: { data?: unknown; code?: number }) => void) | null;

/** A WebSocket stand-in for unit tests: the test plays the server. */
export class FakeSocket {
  readyState = 0;
  readonly sent: string[] = [];
  closedWith: { code?: number; reason?: string } | undefined;
  failSends = false;
  onopen: Handler = null;
  onclose: Handler = null;
  onerror: Handler = null;
  onmessage: Handler = null;

  constructor(readonly url = 'ws://fake/ws/agent') {}

  send(text: string): void {
    if (this.failSends) throw new Error('send failed');
    this.sent.push(text);
  }

  close(code?: number, reason?: string): void {
    this.closedWith = { code, reason };
    this.readyState = 3;
  }

  /** The server accepts the connection. */
  open(): this {
    this.readyState = 1;
    this.onopen?.({});
    return this;
  }

  /** The server sends a frame (an object is sent as JSON, a text as it is). */
  push(frame: object | string): void {
    this.onmessage?.({ data: typeof frame === 'string' ? frame : JSON.stringify(frame) });
  }

  /** The server drops the connection. */
  drop(): void {
    this.readyState = 3;
    this.onclose?.({ code: 1006 });
  }

  fail(): void {
    this.onerror?.({});
  }

  frames(): RealtimeFrame[] {
    return this.sent.map((text) => JSON.parse(text) as RealtimeFrame);
  }

  lastFrame(): RealtimeFrame | undefined {
    return this.frames().at(-1);
  }

  asWebSocket(): WebSocket {
    return this as unknown as WebSocket;
  }
}

/** A socket factory that keeps every socket it made, newest last. */
export function fakeSockets() {
  const sockets: FakeSocket[] = [];
  return {
    sockets,
    create: (url: string) => {
      const socket = new FakeSocket(url);
      sockets.push(socket);
      return socket.asWebSocket();
    },
    get last(): FakeSocket {
      const socket = sockets.at(-1);
      if (!socket) throw new Error('no socket was opened');
      return socket;
    },
  };
}

/** Gives the channel an open fake socket whose "connected" frame advertised `capabilities`. */
export function advertiseOn(channel: CommandChannel, capabilities: unknown[], scope = 'scope'): FakeSocket {
  const socket = new FakeSocket().open();
  channel.setScope(scope, () => scope);
  channel.attach(socket);
  channel.receive(socket, { type: 'connected', data: { capabilities } });
  return socket;
}
