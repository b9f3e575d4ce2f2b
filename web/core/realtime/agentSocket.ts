import { sendDisconnectBeacon } from '../api/disconnectBeacon';
import { getAuthToken, readAgentProfile } from '../session/localSession';
import { getDeviceId } from '../text/deviceId';
import { commandChannel as sharedChannel, type CommandChannel } from './commandChannel';
import { buildAgentSocketUrl, currentConnectionScope } from './connectionIdentity';
import { RealtimeEvent } from './events';
import { eventValue, parseFrame, type RealtimeFrame } from './frames';
import { ListenerRegistry, type RealtimeListener } from './listeners';
import { OfflineQueue } from './offlineQueue';

/** Reasons of a close the client asks for (code 1000). */
export type DisconnectReason =
  | 'client_disconnect'
  | 'logout'
  | 'sso_switch'
  | 'identity_changed'
  | 'logout_sync'
  | 'auth_expired'
  | 'auth_kicked'
  | 'identity_missing'
  | 'realtime_disabled';

/** Reasons of a forced reconnect (code 4000). */
type ForcedReason = 'socket_error' | 'event_send_failed' | 'heartbeat_send_failed' | 'heartbeat_timeout';

export interface AgentSocketOptions {
  channel?: CommandChannel;
  createSocket?: (url: string) => WebSocket;
}

export const HEARTBEAT_INTERVAL_MS = 10000;
export const PONG_TIMEOUT_MS = 4000;
const MAX_HEARTBEAT_MISSES = 2;
const RECONNECT_BASE_MS = 800;
const RECONNECT_MAX_MS = 15000;
const CLOSE_NORMAL = 1000;
const CLOSE_FORCED = 4000;
const MAX_REASON_LENGTH = 120;
const MAX_TYPING_CODE_POINTS = 500;
const CONNECTING = 0;
const OPEN = 1;

type Timer = ReturnType<typeof setTimeout>;

/**
 * The window's one realtime connection, for the identity stored in local storage: heartbeat,
 * back-off reconnect, a small offline queue, and the server's event frames handed to listeners.
 * The command channel sees every frame first.
 */
export class AgentSocket {
  private readonly channel: CommandChannel;
  private readonly createSocket: (url: string) => WebSocket;
  private readonly listeners = new ListenerRegistry();
  private readonly pendingEvents = new OfflineQueue();
  private socket: WebSocket | null = null;
  private connectionScope = '';
  private connectionEpoch = 0;
  private connected = false;
  private manualClose = false;
  private reconnectTimer: Timer | null = null;
  private reconnectAttempts = 0;
  private reconnectToken = '';
  private latencyMs: number | undefined;
  private latencyTimer: ReturnType<typeof setInterval> | null = null;
  private latencyTimeout: Timer | null = null;
  private latencyRequestId = '';
  private latencyStartedAt = 0;
  private heartbeatMisses = 0;
  private disconnectNoticeSent = false;

  constructor(options: AgentSocketOptions = {}) {
    this.channel = options.channel ?? sharedChannel;
    this.createSocket = options.createSocket ?? ((url) => new WebSocket(url));
  }

  connect(): void {
    const token = getAuthToken();
    const profile = readAgentProfile();
    if (!token || !profile?.merchantId || !profile.id) return this.disconnect('identity_missing');
    if (profile.realtimeDisabled) return this.disconnect('realtime_disabled');

    const scope = currentConnectionScope();
    if (this.channel.setScope(scope, currentConnectionScope)) this.dropForNewScope();
    this.manualClose = false;
    const current = this.socket;
    if (current && (current.readyState === OPEN || current.readyState === CONNECTING)) return;
    if (current) this.detachSocket(current, false);

    let socket: WebSocket;
    try {
      socket = this.createSocket(buildAgentSocketUrl(token, profile, getDeviceId(), this.reconnectToken));
    } catch {
      // The platform's error text would carry the address with its token: report none of it.
      console.error('realtime socket could not be opened');
      this.socket = null;
      this.scheduleReconnect();
      return;
    }
    this.connectionEpoch += 1;
    const epoch = this.connectionEpoch;
    this.socket = socket;
    this.connectionScope = scope;
    this.channel.attach(socket);
    socket.onmessage = (event) => {
      if (this.isCurrentSocket(socket, epoch)) this.dispatch(socket, epoch, event.data);
    };
    socket.onclose = () => {
      if (this.isCurrentSocket(socket, epoch)) this.handleClose(socket);
    };
    socket.onerror = () => {
      if (this.isCurrentSocket(socket, epoch)) this.forceReconnect('socket_error', socket, epoch);
    };
    // Opening alone proves nothing: the server's "connected" frame makes the connection ready.
    socket.onopen = () => void this.isCurrentSocket(socket, epoch);
  }

  disconnect(reason: DisconnectReason = 'client_disconnect'): void {
    if (reason === 'logout' && !this.disconnectNoticeSent) {
      this.disconnectNoticeSent = sendDisconnectBeacon(reason);
    }
    this.manualClose = true;
    // After an identity change commands fail until the next connect; otherwise they go over REST.
    if (reason === 'identity_changed') this.channel.setScope('', currentConnectionScope);
    else this.channel.reset();
    this.cancelReconnect();
    this.connectionEpoch += 1;
    const socket = this.socket;
    this.socket = null;
    this.connectionScope = '';
    if (socket) {
      this.detachSocket(socket, true);
      closeQuietly(socket, CLOSE_NORMAL, reason);
    }
    this.setConnected(false);
    this.stopLatencyProbe(true);
    this.pendingEvents.clear();
  }

  isConnected(): boolean {
    return this.connected;
  }

  getLatencyMs(): number | undefined {
    return this.latencyMs;
  }

  on<T = unknown>(type: string, handler: RealtimeListener<T>): () => void {
    return this.listeners.on(type, handler);
  }

  off<T = unknown>(type: string, handler: RealtimeListener<T>): void {
    this.listeners.off(type, handler);
  }

  emit(type: string, value: unknown): void {
    this.listeners.emit(type, value);
  }

  joinConversation(conversationId: string): void {
    const profile = readAgentProfile();
    if (!profile) return;
    this.send({ type: 'conversation.join', merchantId: profile.merchantId, agentId: profile.id, conversationId });
  }

  /** The typing preview: never queued, cut to 500 code points. */
  sendAgentTyping(conversationId: string, text: string, isTyping?: boolean): boolean {
    const profile = readAgentProfile();
    if (!profile || !conversationId) return false;
    const content = Array.from(text).slice(0, MAX_TYPING_CODE_POINTS).join('');
    return this.send({
      type: 'agent.typing',
      merchantId: profile.merchantId,
      agentId: profile.id,
      conversationId,
      payload: { content, isTyping: isTyping ?? /\S/.test(content), updatedAt: new Date().toISOString() },
    });
  }

  /** The open socket as an opaque handle: two handles differ when the connection changed. */
  getTypingConnection(): object | undefined {
    return this.socket && this.socket.readyState === OPEN ? this.socket : undefined;
  }

  /** Sends a frame with a fresh requestId; while the socket is down only joins and status frames are kept. */
  send(frame: RealtimeFrame): boolean {
    const socket = this.socket;
    const epoch = this.connectionEpoch;
    if (socket && !this.isCurrentSocket(socket, epoch)) return false;
    if (socket && socket.readyState === OPEN) {
      try {
        socket.send(JSON.stringify(withRequestId(frame)));
        return true;
      } catch {
        this.pendingEvents.enqueue(frame);
        this.forceReconnect('event_send_failed', socket, epoch);
        return false;
      }
    }
    this.pendingEvents.enqueue(frame);
    this.connect();
    return false;
  }

  private isCurrentSocket(socket: WebSocket, epoch: number): boolean {
    if (socket !== this.socket || epoch !== this.connectionEpoch) return false;
    if (currentConnectionScope() !== this.connectionScope) {
      this.disconnect('identity_changed');
      return false;
    }
    return true;
  }

  private dispatch(socket: WebSocket, epoch: number, text: unknown): void {
    const frame = parseFrame(text);
    if (!frame || this.channel.receive(socket, frame)) return;
    if (frame.type === 'latency.pong') return this.handleLatencyPong(frame);
    if (frame.type === RealtimeEvent.connected) return this.handleConnected(socket, epoch, frame);
    if (this.listeners.has(frame.type)) this.listeners.emit(frame.type, eventValue(frame, new Date()));
  }

  private handleConnected(socket: WebSocket, epoch: number, frame: RealtimeFrame): void {
    if (typeof frame.reconnectToken === 'string' && frame.reconnectToken) this.reconnectToken = frame.reconnectToken;
    this.reconnectAttempts = 0;
    this.disconnectNoticeSent = false;
    this.startLatencyProbe(socket, epoch);
    // A first ping or a queued frame that cannot be sent has already given this socket up.
    if (socket !== this.socket) return;
    for (const queued of this.pendingEvents.takeAll()) this.send(queued);
    if (socket === this.socket) this.setConnected(true);
  }

  private handleClose(socket: WebSocket): void {
    this.channel.detach(socket, false);
    this.setConnected(false);
    this.stopLatencyProbe(true);
    this.socket = null;
    this.scheduleReconnect();
  }

  /** A new identity: nothing of the old connection may serve it. */
  private dropForNewScope(): void {
    this.connectionEpoch += 1;
    const socket = this.socket;
    this.socket = null;
    this.reconnectToken = '';
    this.pendingEvents.clear();
    this.stopLatencyProbe(true);
    this.setConnected(false);
    if (socket) {
      this.detachSocket(socket, this.manualClose);
      closeQuietly(socket);
    }
  }

  private detachSocket(socket: WebSocket, manual: boolean): void {
    this.channel.detach(socket, manual);
    socket.onopen = null;
    socket.onclose = null;
    socket.onerror = null;
    socket.onmessage = null;
  }

  private forceReconnect(reason: ForcedReason, socket: WebSocket, epoch: number): void {
    if (socket !== this.socket || epoch !== this.connectionEpoch) return;
    this.connectionEpoch += 1;
    this.socket = null;
    // Not manual: advertised commands fail with "WS_NOT_CONNECTED" until the connection is back.
    this.detachSocket(socket, false);
    closeQuietly(socket, CLOSE_FORCED, reason);
    this.setConnected(false);
    this.stopLatencyProbe(true);
    this.scheduleReconnect();
  }

  private scheduleReconnect(): void {
    if (this.manualClose || this.reconnectTimer || !getAuthToken()) return;
    const profile = readAgentProfile();
    if (profile?.status === 'offline' && profile.realtimeDisabled) return;
    const delay = Math.min(RECONNECT_MAX_MS, RECONNECT_BASE_MS * 2 ** this.reconnectAttempts);
    this.reconnectAttempts += 1;
    this.reconnectTimer = setTimeout(() => {
      this.reconnectTimer = null;
      this.connect();
    }, delay);
  }

  private cancelReconnect(): void {
    if (this.reconnectTimer) clearTimeout(this.reconnectTimer);
    this.reconnectTimer = null;
  }

  private startLatencyProbe(socket: WebSocket, epoch: number): void {
    this.stopLatencyProbe(false);
    this.setLatencyMs(undefined);
    this.probeLatency(socket, epoch);
    this.latencyTimer = setInterval(() => this.probeLatency(socket, epoch), HEARTBEAT_INTERVAL_MS);
  }

  /** One ping at a time; it carries its own request id, so it bypasses `send` and the queue. */
  private probeLatency(socket: WebSocket, epoch: number): void {
    if (!this.isCurrentSocket(socket, epoch)) return;
    if (socket.readyState !== OPEN) return this.setLatencyMs(undefined);
    if (this.latencyRequestId) return;
    const sentAt = Date.now();
    const requestId = `latency-${sentAt}`;
    this.latencyRequestId = requestId;
    this.latencyStartedAt = performance.now();
    try {
      socket.send(JSON.stringify({ type: 'latency.ping', requestId, payload: { clientSentAt: sentAt } }));
    } catch {
      this.latencyRequestId = '';
      this.setLatencyMs(undefined);
      return this.forceReconnect('heartbeat_send_failed', socket, epoch);
    }
    this.latencyTimeout = setTimeout(() => this.handlePongTimeout(socket, epoch, requestId), PONG_TIMEOUT_MS);
  }

  private handlePongTimeout(socket: WebSocket, epoch: number, requestId: string): void {
    if (!this.isCurrentSocket(socket, epoch) || this.latencyRequestId !== requestId) return;
    this.latencyRequestId = '';
    this.latencyTimeout = null;
    this.setLatencyMs(undefined);
    this.heartbeatMisses += 1;
    if (this.heartbeatMisses >= MAX_HEARTBEAT_MISSES) this.forceReconnect('heartbeat_timeout', socket, epoch);
  }

  /** Only the pong of the outstanding ping counts; a late one finds none. */
  private handleLatencyPong(frame: RealtimeFrame): void {
    if (!this.latencyRequestId || frame.requestId !== this.latencyRequestId) return;
    if (this.latencyTimeout) clearTimeout(this.latencyTimeout);
    this.latencyTimeout = null;
    this.latencyRequestId = '';
    this.heartbeatMisses = 0;
    this.setLatencyMs(Math.max(0, Math.round(performance.now() - this.latencyStartedAt)));
  }

  private stopLatencyProbe(clearLatency: boolean): void {
    if (this.latencyTimer) clearInterval(this.latencyTimer);
    if (this.latencyTimeout) clearTimeout(this.latencyTimeout);
    this.latencyTimer = null;
    this.latencyTimeout = null;
    this.latencyRequestId = '';
    this.heartbeatMisses = 0;
    if (clearLatency) this.setLatencyMs(undefined);
  }

  private setConnected(connected: boolean): void {
    if (connected === this.connected) return;
    this.connected = connected;
    this.listeners.emit(RealtimeEvent.connected, connected);
  }

  private setLatencyMs(latencyMs: number | undefined): void {
    if (latencyMs === this.latencyMs) return;
    this.latencyMs = latencyMs;
    this.listeners.emit(RealtimeEvent.latency, latencyMs);
  }
}

/** The frame with a fresh requestId, placed last. */
function withRequestId(frame: RealtimeFrame): RealtimeFrame {
  const { requestId: _ignored, ...fields } = frame;
  return { ...fields, requestId: String(Date.now()) };
}

function closeQuietly(socket: WebSocket, code?: number, reason?: string): void {
  try {
    if (code === undefined) socket.close();
    else socket.close(code, reason?.slice(0, MAX_REASON_LENGTH));
  } catch {
    // a socket that cannot be closed is already gone
  }
}

/** The one realtime connection of this window. */
export const agentSocket = new AgentSocket();
