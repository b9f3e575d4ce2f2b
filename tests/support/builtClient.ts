import { randomUUID } from 'node:crypto';
import { existsSync } from 'node:fs';
import { cp, mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer, type AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll } from 'vitest';
import type { LoginResult } from '../../web/core/api/client';
import { PROFILE_KEY, TOKEN_KEY } from '../../web/core/session/localSession';
import { buildLoginSession } from '../../web/core/session/loginProfile';
import { DEVICE_ID_KEY } from '../../web/core/text/deviceId';
import { launchChromium } from './chromium';
import { launchTestServer, type RunningTestServer } from './testServer';

/**
 * The test build of the web client (with the test hooks), which the test command makes in a
 * folder of its own against VELMORA_TEST_API_PORT first; VELMORA_TEST_WEB_ROOT names another.
 */
export const WEB_ROOT = resolve(process.env.VELMORA_TEST_WEB_ROOT ?? resolve(__dirname, '../../build/web-test'));
export const DEMO_PASSWORD = process.env.VELMORA_TESTSERVER_DEMO_PASSWORD ?? 'velmora-demo';

const TEXT_FILE = /\.(html|js|css|txt)$/;
const PORT_ATTEMPTS = 5;

/**
 * A copy of the test build that names `port` where the build names the port it was built
 * against (the API base in the entry script and the pages' content security policy), so every
 * suite serves the client on a port of its own and the suites run side by side.
 */
async function copyBuildFor(port: number): Promise<string> {
  const copy = await mkdtemp(join(tmpdir(), 'velmora-web-'));
  await cp(WEB_ROOT, copy, { recursive: true });
  const builtOrigin = `127.0.0.1:${builtClientPort}`;
  const files = (await readdir(copy, { recursive: true })) as string[];
  for (const file of files.filter((name) => TEXT_FILE.test(name))) {
    const path = join(copy, file);
    const text = await readFile(path, 'utf8');
    if (text.includes(builtOrigin)) await writeFile(path, text.replaceAll(builtOrigin, `127.0.0.1:${port}`));
  }
  return copy;
}

function freePort(): Promise<number> {
  return new Promise((found, fail) => {
    const probe = createServer();
    probe.once('error', fail);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address() as AddressInfo;
      probe.close(() => found(port));
    });
  });
}

/** The test server on a free port, serving a copy of the client made for that port. */
async function serveBuiltClient(): Promise<{ server: RunningTestServer; webRoot: string }> {
  for (let attempt = 1; ; attempt += 1) {
    const port = await freePort();
    const webRoot = await copyBuildFor(port);
    try {
      const server = await launchTestServer(['--port', String(port), '--web-root', webRoot]);
      return { server, webRoot };
    } catch (error) {
      // Another program took the port between the probe and the start: try another.
      await rm(webRoot, { recursive: true, force: true });
      if (attempt === PORT_ATTEMPTS) throw error;
    }
  }
}

export interface BuiltClient {
  readonly url: string;
  /** The suite's copy of the test build, as its server serves it. */
  readonly webRoot: string;
  /** Calls the test-control API (POST with a JSON body unless told otherwise) and answers its data. */
  control<T = unknown>(path: string, body?: unknown, method?: string): Promise<T>;
  /** A page in a fresh browser context (its own storage), closed after the test. */
  newPage(): Promise<Page>;
  /** A second page in the context of `page` (same storage). */
  pageBeside(page: Page): Promise<Page>;
}

export const builtClientPort = process.env.VELMORA_TEST_API_PORT;

/** Suites that drive the built client in Chromium; each test starts from the seeded data. */
export function useBuiltClient(): BuiltClient {
  let server: RunningTestServer | undefined;
  let webRoot: string | undefined;
  let browser: Browser | undefined;
  let contexts: BrowserContext[] = [];

  beforeAll(async () => {
    if (!existsSync(resolve(WEB_ROOT, 'index.html'))) {
      throw new Error(
        `no web client at ${WEB_ROOT}: build it with VELMORA_WEB_OUT=${WEB_ROOT} scripts/build-web.sh against port ${builtClientPort}`,
      );
    }
    ({ server, webRoot } = await serveBuiltClient());
    browser = await launchChromium();
  });

  afterEach(async () => {
    await Promise.all(contexts.map((context) => context.close()));
    contexts = [];
    await client.control('reset');
  });

  afterAll(async () => {
    await browser?.close();
    await server?.stop();
    if (webRoot) await rm(webRoot, { recursive: true, force: true });
  });

  const client: BuiltClient = {
    get url() {
      if (!server) throw new Error('test server not started');
      return server.url;
    },
    get webRoot() {
      if (!webRoot) throw new Error('test server not started');
      return webRoot;
    },
    async control<T>(path: string, body: unknown = {}, method = 'POST'): Promise<T> {
      const init: RequestInit = { method, headers: { 'Content-Type': 'application/json' } };
      if (method !== 'GET') init.body = JSON.stringify(body);
      const response = await fetch(`${client.url}/__control/${path}`, init);
      return ((await response.json()) as { data: T }).data;
    },
    async newPage() {
      const context = await browser!.newContext({ viewport: { width: 1440, height: 900 } });
      contexts.push(context);
      return context.newPage();
    },
    pageBeside: (page) => page.context().newPage(),
  };
  return client;
}

/** Opens the login page and signs in with account and password; waits for the signed-in layout. */
export async function signInWithPassword(client: BuiltClient, page: Page, account: string): Promise<void> {
  await page.goto(`${client.url}/#/login`);
  await page.getByText('账号密码登录').click();
  await page.getByPlaceholder('账号 / 邮箱 / 手机号').fill(account);
  await page.getByPlaceholder('请输入密码').fill(DEMO_PASSWORD);
  await page.locator('button[type=submit]').click();
  await page.locator('.agentShell').waitFor();
}

/**
 * Signs in over the API as the login page does (the demo password, a device of this page's own),
 * stores the session in the page as the page keeps it, and opens `path` as a reload after a
 * sign-in would; waits for the signed-in layout. Saves a suite the login page's load and form:
 * only the suites about signing in go through the form (signInWithPassword).
 */
export async function signIn(client: BuiltClient, page: Page, account: string, path = '/workbench'): Promise<void> {
  const deviceId = `desktop-${randomUUID()}`;
  const response = await fetch(`${client.url}/api/ondaro/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({
      account,
      password: DEMO_PASSWORD,
      rememberLogin: false,
      clientGroup: 'desktop',
      clientType: 'desktop',
      deviceId,
    }),
  });
  const { data } = (await response.json()) as { data?: LoginResult };
  const { token, profile } = buildLoginSession(data, account);
  // An empty document of the client's origin, answered by the browser itself, to write the
  // page's storage from before the client's first load.
  const blank = `${client.url}/__storage-seed`;
  await page.route(blank, (route) => route.fulfill({ contentType: 'text/html', body: '' }));
  await page.goto(blank);
  await page.unroute(blank);
  const entries: [string, string][] = [
    [DEVICE_ID_KEY, deviceId],
    [TOKEN_KEY, token],
    [PROFILE_KEY, JSON.stringify(profile)],
  ];
  await page.evaluate((items) => {
    for (const [key, value] of items) localStorage.setItem(key, value);
  }, entries);
  await page.goto(`${client.url}/#${path}`);
  await page.locator('.agentShell').waitFor();
}
