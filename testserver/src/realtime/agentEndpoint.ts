import { STATUS_CODES, type IncomingMessage, type Server } from 'node:http';
import type { Duplex } from 'node:stream';
import { WebSocketServer } from 'ws';
import type { ServerState } from '../state';
import type { RealtimeHub, SocketIdentity } from './hub';

export const AGENT_SOCKET_PATH = '/ws/agent';
const WIRE_VERSION = '2';
const MAX_FRAME_BYTES = 1024 * 1024;

export interface EndpointGuards {
  isLoopback(address: string): boolean;
  isAllowedOrigin(origin: string): boolean;
}

type Checked = { identity: SocketIdentity } | { status: number; code: string; message: string };

/**
 * Checks the connect query: protocol version, a live session for the token, and the merchant
 * and agent of that session. Nothing of the query is logged: it carries the token.
 */
export function checkSocketQuery(state: ServerState, query: URLSearchParams): Checked {
  if (query.get('wireVersion') !== WIRE_VERSION) {
    return { status: 400, code: 'UNSUPPORTED_WIRE_VERSION', message: '不支持的实时协议版本' };
  }
  const session = state.sessionOf(query.get('token') ?? '');
  const agent = session && state.data.agents.find((candidate) => candidate.id === session.agentId);
  if (!session || !agent) return { status: 401, code: 'UNAUTHORIZED', message: '登录状态已失效，请重新登录' };
  if (query.get('agentId') !== agent.id || query.get('merchantId') !== agent.merchantId) {
    return { status: 403, code: 'IDENTITY_MISMATCH', message: '连接身份与登录身份不一致' };
  }
  const deviceId = query.get('deviceId') ?? '';
  if (!deviceId) return { status: 400, code: 'INVALID_ARGUMENT', message: '缺少 deviceId' };
  return {
    identity: {
      agent,
      sessionId: session.sessionId,
      deviceId,
      client: query.get('client') ?? '',
      status: query.get('status') ?? '',
      queryKeys: [...query.keys()],
      reconnectToken: query.get('reconnectToken') ?? '',
    },
  };
}

function refuse(socket: Duplex, status: number, code: string, message: string): void {
  const body = JSON.stringify({ ok: false, message, code });
  socket.end(
    `HTTP/1.1 ${status} ${STATUS_CODES[status] ?? ''}\r\n` +
      'Content-Type: application/json; charset=utf-8\r\n' +
      `Content-Length: ${Buffer.byteLength(body)}\r\n` +
      'Connection: close\r\n\r\n' +
      body,
  );
}

/**
 * Serves "/ws/agent" on the test server's HTTP server: loopback callers only, and from a
 * browser only for the web client's origins (a cross-site page could otherwise ride on them).
 */
export function attachAgentEndpoint(server: Server, state: ServerState, hub: RealtimeHub, guards: EndpointGuards) {
  const sockets = new WebSocketServer({ noServer: true, maxPayload: MAX_FRAME_BYTES });
  server.on('upgrade', (req: IncomingMessage, socket: Duplex, head: Buffer) => {
    socket.on('error', () => socket.destroy());
    if (!guards.isLoopback(req.socket.remoteAddress ?? '')) return refuse(socket, 403, 'FORBIDDEN', '仅允许本机访问');
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    if (url.pathname !== AGENT_SOCKET_PATH) return refuse(socket, 404, 'NOT_FOUND', '接口不存在');
    const origin = req.headers.origin;
    if (origin !== undefined && !guards.isAllowedOrigin(origin)) {
      return refuse(socket, 403, 'ORIGIN_NOT_ALLOWED', '不允许的来源');
    }
    const checked = checkSocketQuery(state, url.searchParams);
    if (!('identity' in checked)) return refuse(socket, checked.status, checked.code, checked.message);
    sockets.handleUpgrade(req, socket, head, (ws) => hub.accept(ws, checked.identity));
  });
  return sockets;
}
