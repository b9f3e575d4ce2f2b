import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { INJECTIONS, inject, startForeignOrigin, type ForeignOrigin } from '../support/foreignOrigin';
import { launchTestServer, type RunningTestServer } from '../support/testServer';
import { DesktopApp, MAIN_URL, readDiagnostics, useFreshProfile, waitFor } from './support/desktopApp';
import './support/pageGlobal';

// The program embeds the web client built against VELMORA_TEST_API_PORT, with its policy beside it.
const port = process.env.VELMORA_TEST_API_PORT;
const WEB_ROOT = path.resolve(process.env.VELMORA_TEST_WEB_ROOT ?? path.join(__dirname, '../../build/web-test'));
const PASSWORD = process.env.VELMORA_TESTSERVER_DEMO_PASSWORD ?? 'velmora-demo';

const profile = useFreshProfile();

type Detail = Record<string, unknown>;
const violationLines = () =>
  readDiagnostics(profile)
    .filter((line) => line.event === 'frontend.csp_violation')
    .map((line) => line.detail as Detail);

/** The policy elements of an embedded page as the shell serves it, read through the page's own fetch. */
const servedPolicies = (page: Page, file: string) =>
  page.evaluate(async (address) => {
    const html = await (await fetch(address)).text();
    const served = new DOMParser().parseFromString(html, 'text/html');
    return Array.from(served.head.querySelectorAll('meta[http-equiv="Content-Security-Policy"]'), (meta) =>
      meta.getAttribute('content'),
    );
  }, `/${file}`);

describe.skipIf(!port)('content security policy in the desktop program', () => {
  let server: RunningTestServer;
  let foreign: ForeignOrigin;

  beforeAll(async () => {
    server = await launchTestServer(['--port', port!]);
    foreign = await startForeignOrigin();
  });
  afterAll(async () => {
    await foreign?.close();
    await server?.stop();
  });
  afterEach(async () => {
    await fetch(`${server.url}/__control/reset`, { method: 'POST' });
  });

  it('serves each page with its embedded policy, the seam still in place', async () => {
    const policy = fs.readFileSync(path.join(WEB_ROOT, 'content-security-policy.txt'), 'utf8');
    const popupPolicy = fs.readFileSync(path.join(WEB_ROOT, 'tray-menu.content-security-policy.txt'), 'utf8');
    expect(popupPolicy).not.toBe(policy);
    const app = await DesktopApp.start(profile);
    const main = await app.mainPage();
    expect(await servedPolicies(main, 'index.html')).toEqual([policy]);
    expect(await servedPolicies(main, 'tray-menu.html')).toEqual([popupPolicy]);
    // The popup's page works under its own: its script ran (it writes the status labels) and its
    // style sheet applies.
    const popupWorks = `document.querySelector('[data-status="online"] .status-label').textContent === '在线' &&
      getComputedStyle(document.querySelector('.tray-menu')).borderTopLeftRadius === '12px'`;
    await waitFor(
      async () => (await app.evaluateRaw(popupWorks, 'nimbrel://localhost/tray-menu.html').catch(() => false)) === true,
      'the popup page with its script and style',
      30_000,
    );
    // The seam is the shell's own script, not the page's: the policy leaves it working.
    expect(await main.evaluate(() => window.__NIMBREL_INTERNALS__!.invoke('plugin:app|version'))).toBe('0.1.47');
  });

  it("runs the application's own worker: the spreadsheet import parses in it", async () => {
    const worker = fs.readdirSync(path.join(WEB_ROOT, 'assets')).find((name) => /^importRowsWorker-.*\.js$/.test(name));
    expect(worker).toBeDefined();
    const app = await DesktopApp.start(profile);
    const page = await app.mainPage();
    await page.locator('.loginCard').waitFor();
    const answer = await page.evaluate(
      (file) =>
        new Promise<unknown>((resolve, reject) => {
          const parser = new Worker(new URL(`/assets/${file}`, location.href), { type: 'module' });
          parser.onmessage = (event: MessageEvent) => resolve(event.data);
          parser.onerror = (event) => reject(new Error(event.message || 'the worker did not start'));
          const csv = new TextEncoder().encode('分类名称,分类类别,标题,内容,排序\r\n售后,个人,退款,请稍候,7\r\n');
          parser.postMessage(csv.buffer, [csv.buffer]);
        }),
      worker!,
    );
    expect(answer).toEqual({ rows: [expect.objectContaining({ title: '退款', content: '请稍候', sortOrder: 7 })] });
    expect(violationLines()).toEqual([]);
  });

  it('runs no injected script and logs each violation once, the page address redacted', async () => {
    const app = await DesktopApp.start(profile);
    const page = await app.mainPage();
    await page.locator('.loginCard').waitFor();
    await page.evaluate(() => {
      window.location.hash = '#/login?loginTicket=s3cret-ticket';
    });
    for (const { name } of INJECTIONS) {
      await page.evaluate(inject, { name, scriptUrl: foreign.scriptUrl });
      await page.evaluate(inject, { name, scriptUrl: foreign.scriptUrl });
    }

    const lines = await waitFor(() => {
      const found = violationLines();
      return found.some((line) => line.blockedUri === foreign.scriptUrl) && found;
    }, 'the violation lines in diagnostics.jsonl');
    expect(lines).toEqual([
      expect.objectContaining({ blockedUri: 'inline', effectiveDirective: 'script-src-elem' }),
      expect.objectContaining({ blockedUri: 'inline', effectiveDirective: 'script-src-attr' }),
      expect.objectContaining({ blockedUri: foreign.scriptUrl, effectiveDirective: 'script-src-elem' }),
    ]);
    for (const line of lines) {
      expect(line).toMatchObject({ href: `${MAIN_URL}#/login?loginTicket=[redacted]`, disposition: 'enforce' });
    }
    expect(JSON.stringify(lines)).not.toContain('s3cret');
    for (const { marker } of INJECTIONS) {
      expect(
        await page.evaluate((name) => (window as unknown as Record<string, unknown>)[name], marker),
      ).toBeUndefined();
    }
  });

  it('signs in, connects the realtime socket and opens every page without a violation', async () => {
    const app = await DesktopApp.start(profile);
    const page = await app.mainPage();
    await page.getByText('账号密码登录').click();
    await page.getByPlaceholder('账号 / 邮箱 / 手机号').fill('owner01');
    await page.getByPlaceholder('请输入密码').fill(PASSWORD);
    await page.locator('button[type=submit]').click();
    await page.locator('.agentShell').waitFor();
    await expect.poll(() => page.locator('.topFigureConnection').textContent()).toMatch(/^已连接/);

    const labels = await page.locator('.railItem').allTextContents();
    expect(labels.length).toBeGreaterThan(3);
    for (const label of labels) {
      await page.locator('.railItem', { hasText: label }).click();
      await page.waitForLoadState('networkidle');
    }
    // Images of the application itself and of the API host (avatars) loaded.
    const loaded = await page.evaluate(() =>
      Array.from(document.images)
        .filter((image) => image.naturalWidth > 0)
        .map((image) => new URL(image.src).origin),
    );
    expect(loaded).toContain(server.url);
    expect(violationLines()).toEqual([]);
  });
});
