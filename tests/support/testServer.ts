import { spawn, type ChildProcess } from 'node:child_process';
import { createInterface } from 'node:readline';
import { resolve } from 'node:path';
import { afterAll, afterEach, beforeAll, vi } from 'vitest';

const SERVER_ENTRY = resolve(__dirname, '../../testserver/dist/main.js');

export interface RunningTestServer {
  url: string;
  port: number;
  process: ChildProcess;
  stop(): Promise<void>;
}

/**
 * Starts the built test server and waits for its listening line: on a free loopback port, or on
 * the one that `args` give with "--port" (the server reads the first "--port", so a free port is
 * asked for only when the caller names none).
 */
export async function launchTestServer(args: string[] = []): Promise<RunningTestServer> {
  const portArgs = args.includes('--port') ? [] : ['--port', '0'];
  const child = spawn(process.execPath, [SERVER_ENTRY, ...portArgs, ...args], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  // What the server says before it listens goes into the error of a failed start; after that
  // its messages pass through.
  let early = '';
  const keepEarly = (chunk: Buffer) => (early += chunk.toString());
  child.stderr!.on('data', keepEarly);
  const lines = createInterface({ input: child.stdout! });
  const url = await new Promise<string>((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(early.trim() || `test server exited with ${code}; was it built?`)));
    lines.on('line', (line) => {
      const found = /listening on (http:\/\/\S+)/.exec(line);
      if (found) resolve(found[1]!);
    });
  });
  child.stderr!.off('data', keepEarly);
  if (early) process.stderr.write(early);
  child.stderr!.pipe(process.stderr);
  return {
    url,
    port: Number(new URL(url).port),
    process: child,
    stop: () =>
      new Promise<void>((done) => {
        if (child.exitCode !== null) return done();
        child.once('exit', () => done());
        child.kill('SIGTERM');
      }),
  };
}

/**
 * One call of the test server's control API at `url` (POST with a body, else GET): answers its
 * data, and throws when the server refuses the call.
 */
export async function callControl<T = unknown>(
  url: string,
  route: string,
  body?: unknown,
  method = body === undefined ? 'GET' : 'POST',
): Promise<T> {
  const answer = await fetch(`${url}/__control/${route}`, {
    method,
    headers: { 'Content-Type': 'application/json' },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
  const envelope = (await answer.json()) as { ok: boolean; message: string; data: T };
  if (!envelope.ok) throw new Error(`control ${route}: ${envelope.message}`);
  return envelope.data;
}

/**
 * One test server for the suite, with the web client's API base URL pointed at it. Each test
 * starts from the seeded data.
 */
export function useTestServer() {
  let server: RunningTestServer | undefined;
  beforeAll(async () => {
    server = await launchTestServer();
  }, 20000);
  afterAll(async () => {
    await server?.stop();
  });
  afterEach(async () => {
    await handle.control('reset', { method: 'POST' });
    if (typeof localStorage !== 'undefined') localStorage.clear();
  });
  const handle = {
    get url(): string {
      if (!server) throw new Error('test server not started');
      vi.stubEnv('VITE_ONDARO_API_BASE_URL', server.url);
      return server.url;
    },
    /** Calls the test-control API and answers its data. */
    async control(path: string, init: RequestInit = {}): Promise<unknown> {
      const response = await fetch(`${handle.url}/__control/${path}`, {
        ...init,
        headers: { 'Content-Type': 'application/json', ...init.headers },
      });
      const body = (await response.json()) as { data?: unknown };
      return body.data;
    },
  };
  return handle;
}
