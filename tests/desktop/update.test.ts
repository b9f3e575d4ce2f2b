import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import type { ConsoleMessage, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  DesktopApp,
  evaluateOnPort,
  executablePath,
  programPid,
  readDiagnostics,
  useFreshProfile,
  waitFor,
} from './support/desktopApp';
import { SigningKey, UpdateHost, type Delivery } from './support/updateHost';
import { managedWindow, requestClose } from './support/x11';

// The running release installs the next one (the same program built one patch version on, beside
// it in the build folder) from the local update host.
const CURRENT = '0.1.47';
const NEXT = '0.1.48';
const READY_KEY = 'Velmora-desktop-update-ready';
// The check starts 10 s after the page loads; then the download, the check of the signature and the install.
const UPDATE_WAIT_MS = 60_000;

const profile = useFreshProfile();
let key: SigningKey;
let host: UpdateHost;
let nextProgram: Buffer;
let nextSignature: string;

const digest = (bytes: Buffer) => crypto.createHash('sha256').update(bytes).digest('hex');
const installedProgram = () => path.join(profile.root, 'install', 'velmora-desk');

/** Installs the current release into the profile's own folder, as a user's copy of the program. */
function install(): string {
  fs.mkdirSync(path.dirname(installedProgram()), { mode: 0o700 });
  fs.copyFileSync(executablePath(), installedProgram());
  fs.chmodSync(installedProgram(), 0o755);
  return installedProgram();
}

function offer(delivery: Delivery, signature = nextSignature): void {
  host.release = { version: NEXT, package: nextProgram, signature, delivery };
}

const startInstalled = () =>
  DesktopApp.start(profile, {
    executable: installedProgram(),
    env: { VELMORA_UPDATE_ENDPOINT: host.manifestUrl, VELMORA_UPDATE_PUBKEY: key.publicKeySetting },
  });

/** The page's "[desktop-updater]" lines as [event, detail], in order. */
function updaterLines(page: Page): Array<[string, unknown]> {
  const lines: Array<[string, unknown]> = [];
  page.on('console', (message: ConsoleMessage) => {
    const [first, second] = message.args();
    const text = message.text();
    if (!text.startsWith('[desktop-updater] ') || !first || !second) return;
    void second.jsonValue().then((detail: unknown) => lines.push([text.split(' ')[1] ?? '', detail]));
  });
  return lines;
}

const lineOf = (lines: Array<[string, unknown]>, event: string) => lines.find(([name]) => name === event);

const pageText = (page: Page) => page.evaluate(() => document.body.innerText);
const readyRecord = (page: Page) => page.evaluate((name) => localStorage.getItem(name), READY_KEY);

async function stopPid(pid: number): Promise<void> {
  process.kill(pid, 'SIGTERM');
  await waitFor(() => !fs.existsSync(`/proc/${pid}`), `process ${pid} to end`, 20_000);
}

beforeAll(async () => {
  const nextPath = path.join(path.dirname(executablePath()), 'velmora-desk-next');
  nextProgram = fs.readFileSync(nextPath);
  key = new SigningKey();
  nextSignature = key.sign(nextProgram, NEXT);
  host = await UpdateHost.start();
});

afterAll(async () => {
  await host?.close();
  key?.remove();
});

describe('desktop self-update', () => {
  it('installs the next release under a visible window, keeps running, and announces it once on the next start', async () => {
    offer('slow');
    install();
    const app = await startInstalled();
    const page = await app.mainPage();
    const lines = updaterLines(page);
    await waitFor(
      () => lineOf(lines, 'restart_required_visible_window') ?? lineOf(lines, 'failed'),
      'the update step',
      UPDATE_WAIT_MS,
    );
    expect(lines).toEqual([
      ['available', { currentVersion: CURRENT, version: NEXT }],
      ['download_started', { version: NEXT, contentLength: nextProgram.length }],
      ['download_finished', { version: NEXT, downloadedBytes: nextProgram.length }],
      ['install_started', { version: NEXT }],
      ['installed', { version: NEXT, restartPolicy: 'macos-auto-relaunch' }],
      ['restart_required_visible_window', { version: NEXT }],
    ]);
    expect(digest(fs.readFileSync(installedProgram()))).toBe(digest(nextProgram));
    expect(fs.statSync(installedProgram()).mode & 0o777).toBe(0o755);
    expect(fs.readdirSync(path.dirname(installedProgram()))).toEqual(['velmora-desk']);
    expect(JSON.parse((await readyRecord(page)) ?? 'null')).toEqual({ version: NEXT, readyAt: expect.any(Number) });
    expect(app.child.exitCode).toBeNull();
    expect(await page.evaluate(() => window.__NIMBREL_INTERNALS__!.invoke('plugin:app|version'))).toBe(CURRENT);
    expect((await app.stop()).code).toBe(0);

    const next = await startInstalled();
    const nextPage = await next.mainPage();
    expect(await nextPage.evaluate(() => window.__NIMBREL_INTERNALS__!.invoke('plugin:app|version'))).toBe(NEXT);
    await waitFor(
      async () => (await pageText(nextPage)).includes(`Velmora客服已更新至 v${NEXT}`),
      'the installed notice',
    );
    expect(await pageText(nextPage)).toContain('更新完成');
    expect(await readyRecord(nextPage)).toBeNull();

    // A reload shows nothing again, and the release now running finds nothing newer.
    await nextPage.reload();
    const afterReload = updaterLines(nextPage);
    await waitFor(
      () => lineOf(afterReload, 'no_update') ?? lineOf(afterReload, 'failed'),
      'the check after the reload',
      UPDATE_WAIT_MS,
    );
    expect(afterReload).toEqual([['no_update', {}]]);
    expect(await pageText(nextPage)).not.toContain('更新完成');
  }, 180_000);

  it('relaunches into the next release while the window is hidden, and announces it there', async () => {
    offer('whole');
    install();
    const app = await startInstalled();
    const window = await waitFor(() => managedWindow(app.pid), 'the main window to be managed');
    // The main window's first load, started and finished (the tray popup's page follows it).
    await waitFor(
      () =>
        readDiagnostics(profile).filter(
          (line) => line.event === 'nimbrel.page_load' && (line.detail as { label?: string } | null)?.label === 'main',
        ).length >= 2,
      'the first page load',
      30_000,
    );
    requestClose(window);
    await waitFor(async () => (await app.evaluateRaw('document.visibilityState')) === 'hidden', 'a hidden page');

    expect((await app.exited).code).toBe(0);
    const pid = await waitFor(() => programPid(profile, installedProgram(), app.pid), 'the relaunched program', 30_000);
    try {
      const evaluate = (expression: string) => evaluateOnPort(app.debugPort, expression);
      await waitFor(
        () =>
          evaluate('document.readyState')
            .then((state) => state === 'complete')
            .catch(() => false),
        'the relaunched page',
        30_000,
      );
      expect(await evaluate("window.__NIMBREL_INTERNALS__.invoke('plugin:app|version')")).toBe(NEXT);
      await waitFor(
        async () => String(await evaluate('document.body.innerText')).includes(`Velmora客服已更新至 v${NEXT}`),
        'the installed notice',
      );
      expect(await evaluate(`localStorage.getItem('${READY_KEY}')`)).toBeNull();
    } finally {
      await stopPid(pid);
    }
  }, 180_000);

  it('says at start that updates are off in a build without a key, and offers none', async () => {
    // The test build carries no key; only the environment's (honoured in this build alone) gives one.
    offer('whole');
    const app = await DesktopApp.start(profile, { env: { VELMORA_UPDATE_ENDPOINT: host.manifestUrl } });
    const page = await app.mainPage();
    expect(await page.evaluate(() => window.__NIMBREL_INTERNALS__!.invoke('plugin:updater|check', {}))).toBeNull();
    expect(readDiagnostics(profile).filter((line) => line.event === 'nimbrel.updater_disabled')).toEqual([
      expect.objectContaining({ detail: { reason: 'no update key was built in' } }),
    ]);
  });

  it.each([
    ['a signature that does not fit the package', 'whole', 'update signature: the signature does not match the file'],
    ['a package cut off halfway', 'truncated', 'update download failed: '],
  ] as const)(
    'refuses %s and leaves the program as it was',
    async (_, delivery, reason) => {
      const tampered = Buffer.from(nextProgram);
      const middle = tampered.length >> 1;
      tampered.writeUInt8(tampered.readUInt8(middle) ^ 1, middle);
      offer(delivery, delivery === 'whole' ? key.sign(tampered, NEXT) : nextSignature);
      const installed = digest(fs.readFileSync(install()));
      const app = await startInstalled();
      const page = await app.mainPage();
      const lines = updaterLines(page);
      const failed = await waitFor(() => lineOf(lines, 'failed'), 'the failure', UPDATE_WAIT_MS);
      expect(String((failed[1] as { message?: unknown }).message)).toContain(reason);
      expect(lines.map(([event]) => event)).not.toContain('install_started');
      expect(digest(fs.readFileSync(installedProgram()))).toBe(installed);
      expect(fs.readdirSync(path.dirname(installedProgram()))).toEqual(['velmora-desk']);
      expect(await readyRecord(page)).toBeNull();
      expect(app.child.exitCode).toBeNull();
    },
    120_000,
  );
});
