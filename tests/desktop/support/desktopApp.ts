import { afterEach, beforeEach } from 'vitest';
/**
 * Starts the real desktop program with a profile of its own (HOME, XDG_DATA_HOME and
 * XDG_RUNTIME_DIR in a temporary folder) and its remote-debugging port on loopback, and drives its
 * main page through Playwright over the CDP proxy.
 */
import { spawn, type ChildProcess } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type Page } from 'playwright-core';
import { WebSocket } from 'ws';
import { startCdpProxy, type CdpProxy } from './cdpProxy';

export const MAIN_URL = 'nimbrel://localhost/index.html';
const IDENTIFIER = 'com.Velmora.sefaro.agent';
const START_TIMEOUT_MS = 30_000;
const STOP_TIMEOUT_MS = 20_000;

export function executablePath(): string {
  const fromEnv = process.env.VELMORA_DESK_EXE;
  if (fromEnv) return fromEnv;
  const here = path.dirname(fileURLToPath(import.meta.url));
  return path.resolve(here, '../../../build/shell-test/bin/velmora-desk');
}

export interface Profile {
  root: string;
  dataDir: string;
  env: NodeJS.ProcessEnv;
}

export function createProfile(): Profile {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'velmora-desktop-'));
  const dirs = { home: 'home', data: 'data', runtime: 'runtime', config: 'config', cache: 'cache' };
  for (const dir of Object.values(dirs)) fs.mkdirSync(path.join(root, dir), { mode: 0o700 });
  const env: NodeJS.ProcessEnv = {
    PATH: process.env.PATH,
    DISPLAY: process.env.DISPLAY,
    XAUTHORITY: process.env.XAUTHORITY,
    LANG: 'C.UTF-8',
    HOME: path.join(root, dirs.home),
    XDG_DATA_HOME: path.join(root, dirs.data),
    XDG_RUNTIME_DIR: path.join(root, dirs.runtime),
    XDG_CONFIG_HOME: path.join(root, dirs.config),
    XDG_CACHE_HOME: path.join(root, dirs.cache),
  };
  return { root, dataDir: path.join(root, dirs.data, IDENTIFIER), env };
}

export function removeProfile(profile: Profile): void {
  // Whatever a test left running on its profile ends here: a program that outlived its test
  // would take the windows, tray icons and title searches of the tests after it.
  for (const pid of profileProcesses(profile)) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // already gone
    }
  }
  // The web engine's helper processes may still write their last files just after the program ended.
  fs.rmSync(profile.root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
}

/**
 * The suite's profile: fresh folders for each test, every program stopped and the folders
 * removed after it. The returned record is refilled in place before each test.
 */
export function useFreshProfile(): Profile {
  const profile = {} as Profile;
  beforeEach(() => {
    Object.assign(profile, createProfile());
  });
  afterEach(async () => {
    await stopAll();
    removeProfile(profile);
  });
  return profile;
}

export interface Diagnostic {
  detail: unknown;
  event: string;
  ts: number;
}

export function readDiagnostics(profile: Profile): Diagnostic[] {
  const file = path.join(profile.dataDir, 'diagnostics.jsonl');
  if (!fs.existsSync(file)) return [];
  return fs
    .readFileSync(file, 'utf8')
    .split('\n')
    .filter((line) => line.length > 0)
    .map((line) => JSON.parse(line) as Diagnostic);
}

export async function waitFor<T>(
  probe: () => T | undefined | false | Promise<T | undefined | false>,
  what: string,
  timeoutMs = 15_000,
): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/** The processes started on this profile: the programs and their web engine's helpers. */
function profileProcesses(profile: Profile): number[] {
  const runtime = `XDG_RUNTIME_DIR=${profile.env.XDG_RUNTIME_DIR}`;
  return fs.readdirSync('/proc').flatMap((entry) => {
    const pid = Number(entry);
    if (!Number.isInteger(pid) || pid === process.pid) return [];
    try {
      return fs.readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0').includes(runtime) ? [pid] : [];
    } catch {
      return []; // gone, or not ours to read
    }
  });
}

/**
 * A program of this profile running this executable, other than `exclude` (one started again by
 * another). Only the profile tells it from a program another test left running.
 */
export function programPid(profile: Profile, executable: string, exclude: number): number | undefined {
  return profileProcesses(profile).find((pid) => {
    try {
      return pid !== exclude && !processEnded(pid) && fs.readlinkSync(`/proc/${pid}/exe`) === executable;
    } catch {
      return false;
    }
  });
}

/** Gone, or a zombie nobody reaps. */
export function processEnded(pid: number): boolean {
  try {
    return fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1]?.startsWith('Z') ?? true;
  } catch {
    return true;
  }
}

export async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as net.AddressInfo;
      server.close(() => resolve(port));
    });
  });
}

export interface Exit {
  code: number | null;
  signal: NodeJS.Signals | null;
}

/** Runs the program to its end (for a second start); the output is kept for the message. */
export function runToExit(profile: Profile, timeoutMs = STOP_TIMEOUT_MS): Promise<Exit & { output: string }> {
  return new Promise((resolve, reject) => {
    const child = spawn(executablePath(), [], { env: profile.env, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    child.stdout.on('data', (chunk: Buffer) => (output += chunk.toString()));
    child.stderr.on('data', (chunk: Buffer) => (output += chunk.toString()));
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`second start did not end within ${timeoutMs} ms:\n${output}`));
    }, timeoutMs);
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, output });
    });
  });
}

export class DesktopApp {
  private browser: Browser | undefined;
  private proxy: CdpProxy | undefined;
  private output = '';
  readonly exited: Promise<Exit>;

  private constructor(
    readonly child: ChildProcess,
    readonly debugPort: number,
  ) {
    child.stdout?.on('data', (chunk: Buffer) => (this.output += chunk.toString()));
    child.stderr?.on('data', (chunk: Buffer) => (this.output += chunk.toString()));
    this.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  }

  /** Starts the built program, or another copy of it, with settings added to the profile's. */
  static async start(
    profile: Profile,
    options: { executable?: string; env?: NodeJS.ProcessEnv } = {},
  ): Promise<DesktopApp> {
    const debugPort = await freePort();
    const child = spawn(options.executable ?? executablePath(), [], {
      env: { ...profile.env, ...options.env, QTWEBENGINE_REMOTE_DEBUGGING: String(debugPort) },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const app = new DesktopApp(child, debugPort);
    running.add(app);
    return app;
  }

  get pid(): number {
    return this.child.pid ?? -1;
  }

  get log(): string {
    return this.output;
  }

  /** The main window's page, once it has loaded. */
  async mainPage(): Promise<Page> {
    if (!this.browser) {
      await waitFor(
        () => this.pageListed(),
        `the main page on port ${this.debugPort}\n${this.output}`,
        START_TIMEOUT_MS,
      );
      this.proxy = await startCdpProxy(this.debugPort);
      this.browser = await chromium.connectOverCDP(this.proxy.endpoint);
    }
    const browser = this.browser;
    const page = await waitFor(
      () =>
        browser
          .contexts()
          .flatMap((context) => context.pages())
          .find((candidate) => candidate.url().startsWith(MAIN_URL)),
      'the main page in the browser',
    );
    await page.waitForLoadState('load');
    return page;
  }

  /**
   * Evaluates an expression in the main page (or the page at another address) over a plain CDP
   * connection. Playwright's own connection emulates focus, which keeps a hidden page "visible";
   * this one changes nothing.
   */
  async evaluateRaw(expression: string, url = MAIN_URL): Promise<unknown> {
    const result = (await this.rawCall(url, 'Runtime.evaluate', {
      expression,
      returnByValue: true,
      awaitPromise: true,
    })) as { result?: { value?: unknown } };
    return result.result?.value;
  }

  /** A PNG of the page at this address as it renders now. */
  async screenshotRaw(url: string): Promise<Buffer> {
    const result = (await this.rawCall(url, 'Page.captureScreenshot', { format: 'png' })) as { data: string };
    return Buffer.from(result.data, 'base64');
  }

  /** One DevTools protocol call on the page at this address, over a plain connection. */
  devtools(method: string, params: Record<string, unknown> = {}, url = MAIN_URL): Promise<unknown> {
    return this.rawCall(url, method, params);
  }

  /** Ends the web process of the page at this address (the protocol's Page.crash never answers). */
  async crashPage(url: string): Promise<void> {
    const target = await waitFor(
      async () => (await this.listedPages()).find((page) => page.url.startsWith(url)),
      `the page ${url} on port ${this.debugPort}\n${this.output}`,
      START_TIMEOUT_MS,
    );
    const socket = new WebSocket(target.webSocketDebuggerUrl, { perMessageDeflate: false });
    await new Promise<void>((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`the page ${url} did not end`)), START_TIMEOUT_MS);
      const ended = () => {
        clearTimeout(timer);
        resolve();
      };
      socket.on('error', ended);
      socket.on('close', ended);
      socket.on('message', (data) => {
        const message = JSON.parse(data.toString()) as { method?: string };
        if (message.method === 'Inspector.targetCrashed') ended();
      });
      socket.on('open', () => {
        socket.send(JSON.stringify({ id: 1, method: 'Inspector.enable', params: {} }));
        socket.send(JSON.stringify({ id: 2, method: 'Page.crash', params: {} }));
      });
    }).finally(() => socket.close());
  }

  private async rawCall(url: string, method: string, params: Record<string, unknown>): Promise<unknown> {
    // One probe finds the page and its address, so a page that navigates meanwhile is waited for.
    const target = await waitFor(
      async () => (await this.listedPages()).find((page) => page.url.startsWith(url)),
      `the page ${url} on port ${this.debugPort}\n${this.output}`,
      START_TIMEOUT_MS,
    );
    const socket = new WebSocket(target.webSocketDebuggerUrl, { perMessageDeflate: false });
    try {
      return await new Promise((resolve, reject) => {
        socket.on('error', reject);
        socket.on('open', () => socket.send(JSON.stringify({ id: 1, method, params })));
        socket.on('message', (data) => {
          const message = JSON.parse(data.toString()) as { id?: number; result?: unknown; error?: { message: string } };
          if (message.id !== 1) return;
          if (message.error) reject(new Error(message.error.message));
          else resolve(message.result);
        });
      });
    } finally {
      socket.close();
    }
  }

  private async listedPages(): Promise<Array<{ url: string; webSocketDebuggerUrl: string }>> {
    try {
      const answer = await fetch(`http://127.0.0.1:${this.debugPort}/json/list`);
      return (await answer.json()) as Array<{ url: string; webSocketDebuggerUrl: string }>;
    } catch {
      return [];
    }
  }

  private async pageListed(): Promise<boolean> {
    return (await this.listedPages()).some((page) => page.url.startsWith(MAIN_URL));
  }

  /** An orderly end (the session ending): SIGTERM, then the exit code. */
  async stop(): Promise<Exit> {
    await this.disconnect();
    if (this.child.exitCode === null && this.child.signalCode === null) this.child.kill('SIGTERM');
    const timer = setTimeout(() => this.child.kill('SIGKILL'), STOP_TIMEOUT_MS);
    const exit = await this.exited;
    clearTimeout(timer);
    running.delete(this);
    return exit;
  }

  /** A crash: SIGKILL, leaving the single-instance socket and lock file behind. */
  async crash(): Promise<Exit> {
    await this.disconnect();
    this.child.kill('SIGKILL');
    const exit = await this.exited;
    running.delete(this);
    return exit;
  }

  /** Closes Playwright's connection, whose focus emulation would keep a hidden page focused. */
  async disconnect(): Promise<void> {
    await this.browser?.close().catch(() => undefined);
    await this.proxy?.close();
    this.browser = undefined;
    this.proxy = undefined;
  }
}

/**
 * Evaluates an expression in the main page of the program whose remote debugging listens on the
 * port (also one the suite did not start itself, such as a relaunched program).
 */
export async function evaluateOnPort(debugPort: number, expression: string): Promise<unknown> {
  const answer = await fetch(`http://127.0.0.1:${debugPort}/json/list`);
  const pages = (await answer.json()) as Array<{ url: string; webSocketDebuggerUrl: string }>;
  const target = pages.find((page) => page.url.startsWith(MAIN_URL));
  if (!target) throw new Error('no main page');
  const socket = new WebSocket(target.webSocketDebuggerUrl, { perMessageDeflate: false });
  try {
    return await new Promise((resolve, reject) => {
      socket.on('error', reject);
      socket.on('open', () =>
        socket.send(
          JSON.stringify({
            id: 1,
            method: 'Runtime.evaluate',
            params: { expression, returnByValue: true, awaitPromise: true },
          }),
        ),
      );
      socket.on('message', (data) => {
        const message = JSON.parse(data.toString()) as { id?: number; result?: { result?: { value?: unknown } } };
        if (message.id === 1) resolve(message.result?.result?.value);
      });
    });
  } finally {
    socket.close();
  }
}

const running = new Set<DesktopApp>();

/** Ends every program a test left running. */
export async function stopAll(): Promise<void> {
  await Promise.all([...running].map((app) => app.stop()));
}
