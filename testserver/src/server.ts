import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { resolve } from 'node:path';
import { allowedOrigins, applyCors } from './cors';
import { badRequest, fail, notFound, type Reply } from './envelope';
import { controlRoutes } from './control';
import { Router, type RouteContext } from './router';
import { apiRoutes } from './routes';
import { ServerState, type RouteOverride } from './state';
import { serveStatic } from './staticFiles';
import { attachAgentEndpoint } from './realtime/agentEndpoint';
import { RealtimeHub } from './realtime/hub';
import { hubCommandHandlers } from './commands/hubHandlers';
import { setFrameSender } from './commands/broadcast';
import { loadStateFile, stateFileWriter } from './stateFile';
import { DEFAULT_SIMULATOR, VisitorSimulator } from './visitors/simulator';
import { statsAnnouncer } from './routes/statsFrames';

export interface TestServerOptions {
  port?: number;
  /** Folder of the built web client, served at "/". */
  webRoot?: string;
  /** A file that keeps sessions and changed data across restarts; without one all is in memory. */
  stateFile?: string;
  /** Simulated visitors keep the demo alive (`./velmora run`); the suites leave them off. */
  simulator?: boolean;
}

export interface TestServer {
  port: number;
  url: string;
  state: ServerState;
  /** The connections of "/ws/agent". */
  realtime: RealtimeHub;
  simulator: VisitorSimulator;
  /** Never rejects: a state file that cannot be saved is reported, not thrown. */
  close(): Promise<void>;
}

const MAX_BODY_BYTES = 10 * 1024 * 1024;
const LOOPBACK = new Set(['127.0.0.1', '::1', '::ffff:127.0.0.1']);

function readBody(req: IncomingMessage): Promise<Buffer> {
  return new Promise((resolveBody, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    req.on('data', (chunk: Buffer) => {
      size += chunk.length;
      if (size > MAX_BODY_BYTES) {
        reject(new Error('body too large'));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolveBody(Buffer.concat(chunks)));
    req.on('error', reject);
  });
}

function send(res: ServerResponse, reply: Reply): void {
  const isRaw = typeof reply.body === 'string' || Buffer.isBuffer(reply.body);
  const payload = reply.body === undefined ? '' : isRaw ? (reply.body as string | Buffer) : JSON.stringify(reply.body);
  const headers: Record<string, string> = { ...reply.headers };
  if (!isRaw && reply.body !== undefined) headers['Content-Type'] ??= 'application/json; charset=utf-8';
  res.writeHead(reply.status, headers).end(payload);
}

const delay = (ms: number) => new Promise((done) => setTimeout(done, ms));

async function overriddenReply(override: RouteOverride): Promise<Reply | null> {
  if (override.delayMs) await delay(override.delayMs);
  if (override.rawBody !== undefined) {
    return { status: override.status ?? 200, body: override.rawBody, headers: { 'Content-Type': 'text/html' } };
  }
  if (override.envelope) return { status: override.status ?? 200, body: override.envelope };
  if (override.status) return fail(override.status, `测试指定的状态 ${override.status}`, `HTTP_${override.status}`);
  return null; // a pure delay: the route answers as usual
}

const SECRET_FIELDS = new Set(['password', 'code', 'smsCode', 'ticket', 'loginTicket', 'token']);

/** Request records never keep passwords, codes, tickets or tokens. */
function redactSecrets(body: string): string {
  try {
    return JSON.stringify(JSON.parse(body), (key, value: unknown) => (SECRET_FIELDS.has(key) ? '[redacted]' : value));
  } catch {
    return body;
  }
}

function recordRequest(state: ServerState, context: RouteContext): void {
  const header = context.req.headers.authorization;
  const token = header?.startsWith('Bearer ') ? header.slice(7) : '';
  state.requests.push({
    method: context.req.method ?? 'GET',
    path: context.url.pathname,
    query: Object.fromEntries(context.url.searchParams),
    contentType: context.req.headers['content-type'] ?? '',
    auth: header ? { scheme: header.split(' ')[0] ?? '', agentId: state.agentOfToken(token)?.id ?? null } : null,
    uploadSignature: Boolean(context.req.headers['x-upload-signature']),
    body: context.url.pathname.startsWith('/api/uploads/files/') ? '' : redactSecrets(context.rawBody.toString('utf8')),
  });
}

export async function startTestServer(options: TestServerOptions = {}): Promise<TestServer> {
  const state = new ServerState();
  if (options.stateFile) {
    loadStateFile(options.stateFile, state);
    const writer = stateFileWriter(options.stateFile, state);
    state.onChange = () => writer.schedule();
    state.flush = () => writer.flush();
  }
  // Any change may move the live figures (the simulator's traffic, a claim, a status change).
  const announceStats = statsAnnouncer(state);
  const saveChange = state.onChange;
  state.onChange = () => {
    saveChange();
    announceStats();
  };
  const api: Router = apiRoutes(new Router());
  // Commands over the socket answer from the same data set as REST; frames the data set sends
  // (a new message, a claim, a status change) reach the agents' sockets through the hub.
  const realtime: RealtimeHub = new RealtimeHub(
    state,
    hubCommandHandlers(
      (connectionId) => realtime.list().find((connection) => connection.id === connectionId)?.deviceId,
    ),
  );
  setFrameSender((agentId, frame, joined) => realtime.pushToAgent(agentId, frame, joined));
  state.onSessionEnded = (session) => realtime.closeSession(session.sessionId);
  const simulator = new VisitorSimulator(state, { ...DEFAULT_SIMULATOR, enabled: options.simulator === true });
  const control: Router = controlRoutes(new Router(), realtime, simulator);
  const webRoot = options.webRoot ? resolve(options.webRoot) : undefined;
  let origins = new Set<string>();

  const answer = async (req: IncomingMessage, res: ServerResponse) => {
    try {
      if (!LOOPBACK.has(req.socket.remoteAddress ?? '')) {
        send(res, fail(403, '仅允许本机访问', 'FORBIDDEN'));
        return;
      }
      if (applyCors(req, res, origins)) return;
      const url = new URL(req.url ?? '/', 'http://127.0.0.1');
      const rawBody = await readBody(req);
      const context: RouteContext = {
        req,
        url,
        params: {},
        rawBody,
        state,
        json<T>() {
          try {
            return (rawBody.length ? JSON.parse(rawBody.toString('utf8')) : {}) as T;
          } catch {
            throw badRequest('请求体不是有效的 JSON', 'INVALID_JSON');
          }
        },
      };
      const method = req.method ?? 'GET';
      const router = url.pathname.startsWith('/__control/') ? control : api;
      if (router === api) recordRequest(state, context);
      const override = router === api ? state.findOverride(method, url.pathname, url.searchParams) : undefined;
      const scripted = override ? await overriddenReply(override) : null;
      if (scripted) return send(res, scripted);
      const found = router.match(method, url.pathname);
      if (found) {
        context.params = found.params;
        send(res, await found.handler(context));
        if (method !== 'GET') state.onChange();
        return;
      }
      const asset = webRoot && method === 'GET' ? await serveStatic(webRoot, url.pathname) : null;
      send(res, asset ?? notFound('接口'));
    } catch (error) {
      if (error && typeof error === 'object' && 'status' in error) send(res, error as Reply);
      else send(res, fail(500, '测试服务器内部错误', 'INTERNAL'));
    }
  };
  // Every failure is answered inside, so nothing waits for the handler's promise.
  const server = createServer((req, res) => void answer(req, res));

  attachAgentEndpoint(server, state, realtime, {
    isLoopback: (address) => LOOPBACK.has(address),
    isAllowedOrigin: (origin) => origins.has(origin),
  });

  await new Promise<void>((listening, failed) => {
    server.once('error', failed);
    server.listen(options.port ?? 0, '127.0.0.1', () => {
      server.off('error', failed);
      listening();
    });
  });
  const { port } = server.address() as AddressInfo;
  const url = `http://127.0.0.1:${port}`;
  origins = allowedOrigins(url);
  return {
    port,
    url,
    state,
    realtime,
    simulator,
    close: () =>
      new Promise<void>((closed) => {
        simulator.stop();
        realtime.closeAll();
        state.flush();
        server.closeAllConnections();
        server.close(() => closed());
      }),
  };
}
