/** What the desktop suites against the test server share: its hooks and the password sign-in. */
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach } from 'vitest';
import { callControl, launchTestServer, type RunningTestServer } from '../../support/testServer';
import { createProfile, removeProfile, stopAll, type Profile } from './desktopApp';

export const DEMO_PASSWORD = process.env.VELMORA_TESTSERVER_DEMO_PASSWORD ?? 'velmora-demo';

/**
 * One test server on `port` for the file and a fresh profile for each test; after each test the
 * programs end, the profile goes and the server's data is reset. Read the fields inside tests.
 */
export function serverSuite(port: string): {
  readonly server: RunningTestServer;
  readonly profile: Profile;
  /** A call of the server's control API (POST with a body, else GET); answers its data. */
  control<T = unknown>(route: string, body?: unknown): Promise<T>;
} {
  let server: RunningTestServer | undefined;
  let profile: Profile | undefined;
  beforeAll(async () => {
    server = await launchTestServer(['--port', port]);
  });
  afterAll(async () => {
    await server?.stop();
  });
  beforeEach(() => {
    profile = createProfile();
  });
  afterEach(async () => {
    await stopAll();
    if (profile) removeProfile(profile);
    if (server) await fetch(`${server.url}/__control/reset`, { method: 'POST' });
  });
  const running = () => {
    if (!server) throw new Error('the test server is not running');
    return server;
  };
  return {
    get server() {
      return running();
    },
    get profile() {
      if (!profile) throw new Error('no profile outside a test');
      return profile;
    },
    control(route, body) {
      return callControl(running().url, route, body);
    },
  };
}

/** Signs in on the sign-in page by account and the demo password, up to the agent shell. */
export async function signInByPassword(page: Page, account: string): Promise<void> {
  await page.getByText('账号密码登录').click();
  await page.getByPlaceholder('账号 / 邮箱 / 手机号').fill(account);
  await page.getByPlaceholder('请输入密码').fill(DEMO_PASSWORD);
  await page.locator('button[type=submit]').click();
  await page.locator('.agentShell').waitFor();
}
