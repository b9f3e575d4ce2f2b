// @vitest-environment node
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { ConnectionInfo } from '../../testserver/src/realtime/hub';
import { bundleForPage } from '../support/bundle';
import { launchChromium } from '../support/chromium';
import { launchTestServer, type RunningTestServer } from '../support/testServer';

const PASSWORD = process.env.VELMORA_TESTSERVER_DEMO_PASSWORD ?? 'velmora-demo';

interface PageGlobals {
  sessionPage: {
    session: {
      getSnapshot(): {
        agent: { id: string } | null;
        isLogged: boolean;
        login(...args: unknown[]): Promise<unknown>;
        logout(): void;
      };
    };
    socket: { isConnected(): boolean };
  };
  closes: { code?: number; reason?: string }[];
  ended: { code: number; reason: string }[];
}

// Records every close the page asks of a WebSocket, and how each socket ended, before any page
// script runs.
const RECORD_CLOSES = `
  window.closes = [];
  window.ended = [];
  const nativeClose = WebSocket.prototype.close;
  WebSocket.prototype.close = function (code, reason) {
    window.closes.push({ code, reason });
    return nativeClose.call(this, code, reason);
  };
  const NativeWebSocket = WebSocket;
  window.WebSocket = class extends NativeWebSocket {
    constructor(...args) {
      super(...args);
      this.addEventListener('close', (event) => window.ended.push({ code: event.code, reason: event.reason }));
    }
  };
`;

/**
 * A sign-out in another window ends this window's socket one of two ways, whichever comes first:
 * the window follows the stored sign-out and closes it, or the server ends the revoked session.
 */
const endedBySignOut = (state: Pick<PageGlobals, 'closes' | 'ended'>) =>
  state.closes.some(({ code, reason }) => code === 1000 && reason === 'logout_sync') ||
  state.ended.some(({ code, reason }) => code === 4401 && reason === 'session_ended');

let server: RunningTestServer;
let webRoot: string;
let browser: Browser;
let context: BrowserContext;

beforeAll(async () => {
  webRoot = await mkdtemp(join(tmpdir(), 'velmora-session-'));
  server = await launchTestServer(['--web-root', webRoot]);
  const script = await bundleForPage(resolve(__dirname, 'sessionSyncPage.ts'), 'sessionPage', {
    'import.meta.env': JSON.stringify({ VITE_ONDARO_API_BASE_URL: server.url }),
    'process.env.NODE_ENV': '"production"',
  });
  await writeFile(join(webRoot, 'session-page.js'), script);
  await writeFile(
    join(webRoot, 'index.html'),
    '<!doctype html><html><body><script src="/session-page.js"></script></body></html>',
  );
  browser = await launchChromium();
  context = await browser.newContext();
  await context.addInitScript(RECORD_CLOSES);
}, 60000);

afterAll(async () => {
  await browser?.close();
  await server?.stop();
  if (webRoot) await rm(webRoot, { recursive: true, force: true });
});

async function openPage(): Promise<Page> {
  const page = await context.newPage();
  await page.goto(`${server.url}/index.html`);
  return page;
}

const signIn = (page: Page, account: string) =>
  page.evaluate(
    ([name, password]) =>
      (window as unknown as PageGlobals).sessionPage.session
        .getSnapshot()
        .login(name, password, false)
        .then(() => undefined),
    [account, PASSWORD] as const,
  );

const stateOf = (page: Page) =>
  page.evaluate(() => {
    const { sessionPage, closes, ended } = window as unknown as PageGlobals;
    const snapshot = sessionPage.session.getSnapshot();
    return {
      agentId: snapshot.agent?.id ?? null,
      isLogged: snapshot.isLogged,
      connected: sessionPage.socket.isConnected(),
      closes,
      ended,
    };
  });

async function connections(): Promise<ConnectionInfo[]> {
  const response = await fetch(`${server.url}/__control/realtime/connections`);
  return ((await response.json()) as { data: ConnectionInfo[] }).data;
}

const agentsConnected = async () => (await connections()).map((connection) => connection.agentId).sort();
const waitFor = (check: () => Promise<void>) => vi.waitFor(check, { timeout: 10000, interval: 100 });

describe('two windows of one origin', () => {
  it("follow each other's sign-out and sign-in", async () => {
    const first = await openPage();
    const second = await openPage();

    await signIn(first, 'owner01');
    await waitFor(async () => {
      expect(await stateOf(first)).toMatchObject({ agentId: 'a-1001', connected: true });
      expect(await stateOf(second)).toMatchObject({ agentId: 'a-1001', isLogged: true, connected: true });
    });

    await second.evaluate(() => (window as unknown as PageGlobals).sessionPage.session.getSnapshot().logout());
    await waitFor(async () => {
      const state = await stateOf(first);
      expect(state).toMatchObject({ agentId: null, isLogged: false, connected: false });
      expect(endedBySignOut(state)).toBe(true);
      expect(await agentsConnected()).toEqual([]);
    });

    await signIn(first, 'owner01');
    await waitFor(async () => {
      expect(await stateOf(second)).toMatchObject({ agentId: 'a-1001', connected: true });
      expect(await agentsConnected()).toEqual(['a-1001', 'a-1001']);
    });

    await signIn(second, 'agent02');
    await waitFor(async () => {
      const state = await stateOf(first);
      const ownCloses = state.closes.filter(({ code }) => code === 1000).map(({ reason }) => reason);
      expect(ownCloses.filter((reason) => reason !== 'logout_sync')).toEqual(['identity_changed']);
      expect(ownCloses.filter((reason) => reason === 'logout_sync').length).toBeLessThanOrEqual(1);
      expect(state).toMatchObject({ agentId: 'a-1002', isLogged: true, connected: true });
      expect(await agentsConnected()).toEqual(['a-1002', 'a-1002']);
    });
  }, 60000);
});
