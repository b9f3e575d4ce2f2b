import { randomBytes } from 'node:crypto';
import type { WebSocket } from 'ws';
import type { Agent } from '../data/seed';
import type { ServerState } from '../state';
import { canSee } from '../routes/conversationAccess';
import { CommandFailure, defaultCapabilities as capabilitiesOf, type CommandHandler } from './commands';

/** Who opened a connection, from its checked query. The token itself is never kept here. */
export interface SocketIdentity {
  agent: Agent;
  sessionId: string;
  deviceId: string;
  client: string;
  status: string;
  /** The query's parameter names in the order they came. */
  queryKeys: string[];
  reconnectToken: string;
}

export interface ConnectionInfo {
  id: string;
  agentId: string;
  merchantId: string;
  sessionId: string;
  deviceId: string;
  client: string;
  status: string;
  queryKeys: string[];
  /** The connection came back with a reconnect token this server had issued to it. */
  resumed: boolean;
  stalled: boolean;
  open: boolean;
  /** Conversations joined over "conversation.join"; typing previews reach only these. */
  joined: string[];
}

interface Connection extends ConnectionInfo {
  socket: WebSocket;
}

/** A scripted "error" answer for the next commands of one name. */
export interface ScriptedCommandError {
  command: string;
  status?: number;
  code?: string;
  message?: string;
  messageNotSubmitted?: boolean;
  data?: unknown;
  /** How many commands it answers; absent: until cleared. */
  times?: number;
  /**
   * The command runs first, then "answer" sends this error and "drop" cuts the socket without
   * an answer: a write whose result the client never learns.
   */
  afterRun?: 'answer' | 'drop';
}

export interface ReceivedFrame {
  connectionId: string;
  agentId: string;
  type: string;
  requestId?: string;
  conversationId?: string;
  payload?: unknown;
}

/** Holds the answers to the next commands of one name (and payload fields) back for a while. */
export interface ScriptedCommandDelay {
  command: string;
  delayMs: number;
  /** Payload fields the command must carry, compared as texts ({"view": "chat"}). */
  match?: Record<string, unknown>;
  times?: number;
}

/** Which connections a control call means: one by id, all of an agent, or all. */
export interface ConnectionTarget {
  connectionId?: string;
  agentId?: string;
}

const MAX_RECEIVED = 1000;
/** The close of a socket whose session was signed out; it reconnects, is refused, and signs out. */
export const SESSION_ENDED_CLOSE = { code: 4401, reason: 'session_ended' } as const;
const BURST_HIGH_WATER = 4 * 1024 * 1024;
const FRAMES_NOT_ANSWERED = new Set(['conversation.join', 'agent.typing', 'agent.status', 'command.cancel']);

const nextTick = () => new Promise<void>((done) => setImmediate(done));

/**
 * The server side of "/ws/agent": every open connection, what the server advertises and
 * answers, and the knobs the test-control API turns.
 */
export class RealtimeHub {
  capabilities: string[];
  answerPongs = true;
  answerCommands = true;
  commandErrors: ScriptedCommandError[] = [];
  commandDelays: ScriptedCommandDelay[] = [];
  received: ReceivedFrame[] = [];
  private readonly connections = new Map<string, Connection>();
  /** The last reconnect token issued per agent and device; each is good for one return. */
  private readonly reconnectTokens = new Map<string, string>();
  private connectionCount = 0;

  constructor(
    private readonly state: ServerState,
    private readonly handlers: Record<string, CommandHandler>,
  ) {
    this.capabilities = capabilitiesOf(handlers);
  }

  /** Every command it answers, and cancelling reads. */
  defaultCapabilities(): string[] {
    return capabilitiesOf(this.handlers);
  }

  accept(socket: WebSocket, identity: SocketIdentity): void {
    this.connectionCount += 1;
    const device = `${identity.agent.id}\n${identity.deviceId}`;
    const resumed = identity.reconnectToken !== '' && this.reconnectTokens.get(device) === identity.reconnectToken;
    const connection: Connection = {
      id: `ws-${this.connectionCount}`,
      agentId: identity.agent.id,
      merchantId: identity.agent.merchantId,
      sessionId: identity.sessionId,
      deviceId: identity.deviceId,
      client: identity.client,
      status: identity.status,
      queryKeys: identity.queryKeys,
      resumed,
      stalled: false,
      open: true,
      joined: [],
      socket,
    };
    this.connections.set(connection.id, connection);
    socket.on('message', (data, isBinary) => {
      // The frame's answer goes back on the socket; nothing waits for it.
      if (!isBinary) void this.handleText(connection, data.toString());
    });
    socket.on('close', () => {
      connection.open = false;
      this.connections.delete(connection.id);
    });
    socket.on('error', () => socket.terminate());

    const reconnectToken = randomBytes(18).toString('base64url');
    this.reconnectTokens.set(device, reconnectToken);
    this.sendTo(connection, {
      type: 'connected',
      reconnectToken,
      data: {
        capabilities: this.capabilities,
        connectionId: connection.id,
        agentId: connection.agentId,
        merchantId: connection.merchantId,
        resumed,
      },
      emittedAt: new Date().toISOString(),
    });
  }

  list(): ConnectionInfo[] {
    return [...this.connections.values()].map(({ socket: _socket, ...info }) => ({
      ...info,
      joined: [...info.joined],
    }));
  }

  select(target: ConnectionTarget): Connection[] {
    return [...this.connections.values()].filter(
      (connection) =>
        (!target.connectionId || connection.id === target.connectionId) &&
        (!target.agentId || connection.agentId === target.agentId),
    );
  }

  /** Sends a frame (an object as JSON, a text as it is); answers how many connections got it. */
  push(target: ConnectionTarget, frame: object | string): number {
    const text = typeof frame === 'string' ? frame : JSON.stringify(frame);
    const connections = this.select(target);
    for (const connection of connections) connection.socket.send(text);
    return connections.length;
  }

  /**
   * Frames to every connection of an agent, or only to those that joined a conversation: the
   * hook for server events of the data set.
   */
  pushToAgent(agentId: string, frame: object, joinedConversationId?: string): number {
    const text = JSON.stringify(frame);
    const connections = this.select({ agentId }).filter(
      (connection) => !joinedConversationId || connection.joined.includes(joinedConversationId),
    );
    for (const connection of connections) connection.socket.send(text);
    return connections.length;
  }

  /** Without a code the connection is cut off abruptly, as a lost network would. */
  drop(target: ConnectionTarget, code?: number, reason = ''): number {
    const connections = this.select(target);
    for (const { socket } of connections) {
      if (code === undefined) socket.terminate();
      else socket.close(code, reason);
    }
    return connections.length;
  }

  /** Closes every socket of a session that has ended. */
  closeSession(sessionId: string): number {
    const connections = [...this.connections.values()].filter((connection) => connection.sessionId === sessionId);
    for (const { socket } of connections) socket.close(SESSION_ENDED_CLOSE.code, SESSION_ENDED_CLOSE.reason);
    return connections.length;
  }

  /** A stalled connection stays open but the server reads nothing from it. */
  stall(target: ConnectionTarget, stalled: boolean): number {
    const connections = this.select(target);
    for (const connection of connections) {
      connection.stalled = stalled;
      if (stalled) connection.socket.pause();
      else connection.socket.resume();
    }
    return connections.length;
  }

  /** Sends `count` copies of a frame, each with its sequence number, as fast as the socket takes them. */
  async burst(target: ConnectionTarget, frame: object, count: number): Promise<number> {
    const connections = this.select(target);
    const head = JSON.stringify(frame).slice(0, -1);
    const separator = head.length > 1 ? ',' : '';
    for (let sequence = 0; sequence < count; sequence += 1) {
      const text = `${head}${separator}"sequence":${sequence}}`;
      for (const { socket } of connections) socket.send(text);
      while (connections.some(({ socket }) => socket.bufferedAmount > BURST_HIGH_WATER)) await nextTick();
    }
    return connections.length;
  }

  reset(): void {
    this.closeAll();
    this.capabilities = this.defaultCapabilities();
    this.answerPongs = true;
    this.answerCommands = true;
    this.commandErrors = [];
    this.commandDelays = [];
    this.received = [];
    this.reconnectTokens.clear();
  }

  closeAll(): void {
    for (const { socket } of this.connections.values()) socket.terminate();
    this.connections.clear();
  }

  private sendTo(connection: Connection, frame: object): void {
    if (connection.open) connection.socket.send(JSON.stringify(frame));
  }

  /** Never rejects: every failure of a command is answered as its error frame. */
  private async handleText(connection: Connection, text: string): Promise<void> {
    let frame: Record<string, unknown>;
    try {
      const parsed: unknown = JSON.parse(text);
      if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) throw new Error('not an object');
      frame = parsed as Record<string, unknown>;
    } catch {
      this.sendTo(connection, errorFrame(undefined, new CommandFailure('帧不是有效的 JSON 对象', 'BAD_FRAME')));
      return;
    }
    const type = typeof frame.type === 'string' ? frame.type : '';
    const requestId = typeof frame.requestId === 'string' ? frame.requestId : undefined;
    if (type === 'latency.ping') {
      if (this.answerPongs) this.sendTo(connection, pongFrame(requestId, frame.payload));
      return;
    }
    this.record(connection, frame, type, requestId);
    if (type === 'conversation.join') this.join(connection, frame.conversationId);
    if (FRAMES_NOT_ANSWERED.has(type) || !requestId || !this.answerCommands) return;
    const answer = await this.answer(connection, type, requestId, frame);
    if (answer) this.sendTo(connection, answer);
  }

  private async answer(connection: Connection, type: string, requestId: string, frame: Record<string, unknown>) {
    const conversationId = typeof frame.conversationId === 'string' ? frame.conversationId : '';
    const handler = this.handlers[type];
    if (!handler || !this.capabilities.includes(`${type}.v1`)) {
      return errorFrame(requestId, new CommandFailure(`不支持的实时命令：${type}`, 'UNSUPPORTED_COMMAND', 400, true));
    }
    if (!this.state.hasSession(connection.sessionId)) {
      return errorFrame(requestId, new CommandFailure('登录状态已失效，请重新登录', 'UNAUTHORIZED', 401, true));
    }
    const scripted = this.takeScriptedError(type);
    if (scripted && !scripted.afterRun) return errorFrame(requestId, scripted.failure, conversationId);
    const agent = this.state.data.agents.find((candidate) => candidate.id === connection.agentId);
    if (!agent) return errorFrame(requestId, new CommandFailure('坐席不存在', 'NOT_FOUND', 404, true));
    const payload = isRecord(frame.payload) ? frame.payload : {};
    const delayMs = this.takeScriptedDelay(type, payload);
    if (delayMs) await new Promise((done) => setTimeout(done, delayMs));
    try {
      const data = await handler({ state: this.state, agent, connectionId: connection.id, conversationId, payload });
      this.state.onChange();
      if (scripted?.afterRun === 'drop') {
        connection.socket.terminate();
        return undefined;
      }
      if (scripted) return errorFrame(requestId, scripted.failure, conversationId);
      return { type: 'command.result', requestId, conversationId, data, emittedAt: new Date().toISOString() };
    } catch (error) {
      const failure =
        error instanceof CommandFailure ? error : new CommandFailure('测试服务器内部错误', 'INTERNAL', 500, false);
      return errorFrame(requestId, failure, conversationId);
    }
  }

  /** A join counts only for a conversation the agent may see, and is kept for the connection's life. */
  private join(connection: Connection, conversationId: unknown): void {
    if (typeof conversationId !== 'string' || connection.joined.includes(conversationId)) return;
    const agent = this.state.data.agents.find((candidate) => candidate.id === connection.agentId);
    const conversation = this.state.data.conversations.find((candidate) => candidate.id === conversationId);
    if (agent && conversation && canSee({ state: this.state, agent }, conversation)) {
      connection.joined.push(conversationId);
    }
  }

  private takeScriptedDelay(command: string, payload: Record<string, unknown>): number {
    const index = this.commandDelays.findIndex(
      (scripted) =>
        scripted.command === command &&
        Object.entries(scripted.match ?? {}).every(([key, value]) => String(payload[key]) === String(value)),
    );
    const scripted = this.commandDelays[index];
    if (!scripted) return 0;
    if (scripted.times !== undefined) {
      scripted.times -= 1;
      if (scripted.times <= 0) this.commandDelays.splice(index, 1);
    }
    return scripted.delayMs;
  }

  private takeScriptedError(command: string): { failure: CommandFailure; afterRun?: 'answer' | 'drop' } | undefined {
    const index = this.commandErrors.findIndex((scripted) => scripted.command === command);
    const scripted = this.commandErrors[index];
    if (!scripted) return undefined;
    if (scripted.times !== undefined) {
      scripted.times -= 1;
      if (scripted.times <= 0) this.commandErrors.splice(index, 1);
    }
    const failure = new CommandFailure(
      scripted.message ?? '',
      scripted.code ?? '',
      scripted.status ?? 0,
      scripted.messageNotSubmitted ?? false,
      scripted.data,
    );
    return { failure, afterRun: scripted.afterRun };
  }

  private record(connection: Connection, frame: Record<string, unknown>, type: string, requestId?: string): void {
    this.received.push({
      connectionId: connection.id,
      agentId: connection.agentId,
      type,
      requestId,
      conversationId: typeof frame.conversationId === 'string' ? frame.conversationId : undefined,
      payload: frame.payload,
    });
    if (this.received.length > MAX_RECEIVED) this.received.splice(0, this.received.length - MAX_RECEIVED);
  }
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function pongFrame(requestId: string | undefined, payload: unknown) {
  const clientSentAt = isRecord(payload) ? payload.clientSentAt : undefined;
  return { type: 'latency.pong', requestId, data: { clientSentAt, serverTime: new Date().toISOString() } };
}

/** An "error" frame; empty fields are left out so the client's defaults apply. */
function errorFrame(requestId: string | undefined, failure: CommandFailure, conversationId?: string) {
  const data: Record<string, unknown> = {};
  if (failure.message) data.message = failure.message;
  if (failure.code) data.code = failure.code;
  if (failure.status) data.status = failure.status;
  if (failure.messageNotSubmitted) data.messageNotSubmitted = true;
  if (failure.data !== undefined) data.data = failure.data;
  return { type: 'error', requestId, conversationId, data, emittedAt: new Date().toISOString() };
}
