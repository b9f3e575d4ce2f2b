import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll } from 'vitest';
import { launchChromium } from './chromium';
import { launchTestServer, type RunningTestServer } from './testServer';

/**
 * The test build of the web client (with the test hooks), which the test command makes in a
 * folder of its own against VELMORA_TEST_API_PORT first; VELMORA_TEST_WEB_ROOT names another.
 */
export const WEB_ROOT = resolve(process.env.VELMORA_TEST_WEB_ROOT ?? resolve(__dirname, '../../build/web-test'));
export const DEMO_PASSWORD = process.env.VELMORA_TESTSERVER_DEMO_PASSWORD ?? 'velmora-demo';

// The suites on the built client's port run one after another, so a suite may wait for all the
// others: on a loaded two-core machine that is many minutes, and only a stuck suite waits longer.
const PORT_WAIT_MS = 30 * 60_000;

/**
 * The test server on the port the client was built against, serving the client. Suites of
 * several files share that one port: a suite that finds it taken waits for the other to end.
 */
async function serveBuiltClient(port: string): Promise<RunningTestServer> {
  const deadline = Date.now() + PORT_WAIT_MS;
  let waiting = false;
  for (;;) {
    try {
      return await launchTestServer(['--port', port, '--web-root', WEB_ROOT]);
    } catch (error) {
      if (Date.now() > deadline) throw error;
      // Expected while another suite holds the port: one line, then quiet retries.
      if (!waiting) console.info(`port ${port} is in use by another suite; waiting for it`);
      waiting = true;
      await new Promise((done) => setTimeout(done, 500));
    }
  }
}

export interface BuiltClient {
  readonly url: string;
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
  let browser: Browser | undefined;
  let contexts: BrowserContext[] = [];

  beforeAll(async () => {
    if (!existsSync(resolve(WEB_ROOT, 'index.html'))) {
      throw new Error(
        `no web client at ${WEB_ROOT}: build it with VELMORA_WEB_OUT=${WEB_ROOT} scripts/build-web.sh against port ${builtClientPort}`,
      );
    }
    server = await serveBuiltClient(builtClientPort!);
    browser = await launchChromium();
  }, PORT_WAIT_MS + 20000);

  afterEach(async () => {
    await Promise.all(contexts.map((context) => context.close()));
    contexts = [];
    await client.control('reset');
  });

  afterAll(async () => {
    await browser?.close();
    await server?.stop();
  });

  const client: BuiltClient = {
    get url() {
      if (!server) throw new Error('test server not started');
      return server.url;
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
