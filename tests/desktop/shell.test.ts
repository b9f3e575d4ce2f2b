import fs from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { DesktopApp, readDiagnostics, runToExit, useFreshProfile, waitFor } from './support/desktopApp';
import './support/pageGlobal';
import { drag, geometry, isViewable, managedWindow, moveResize, requestClose } from './support/x11';

const profile = useFreshProfile();

// Lines of the main window only: the hidden tray popup loads its own page as well.
const events = (key: string) =>
  readDiagnostics(profile).filter(
    (line) => line.event === key && (line.detail as { label?: string } | null)?.label !== 'tray-menu',
  );

function detailOf(key: string, index = 0): unknown {
  const line = events(key)[index];
  if (!line) throw new Error(`no ${key} line ${index}`);
  return line.detail;
}

async function mainWindow(app: DesktopApp): Promise<string> {
  return waitFor(() => managedWindow(app.pid), 'the main window to be managed');
}

describe('desktop shell', () => {
  it('gives the page its global and a denied Notification permission', async () => {
    const app = await DesktopApp.start(profile);
    const page = await app.mainPage();
    const seen = await page.evaluate(async () => ({
      internals: typeof window.__NIMBREL_INTERNALS__?.invoke,
      label: window.__NIMBREL_INTERNALS__?.metadata.currentWindow.label,
      permission: Notification.permission,
      unknown: await window.__NIMBREL_INTERNALS__!.invoke('no_such_command').catch((error: unknown) => error),
    }));
    expect(seen).toEqual({
      internals: 'function',
      label: 'main',
      permission: 'denied',
      unknown: 'Command no_such_command not found',
    });
  });

  it('starts loading its page before it sets up, and handles the page commands only after the set-up', async () => {
    await DesktopApp.start(profile);
    // Page loads by window and phase, every other line by its key.
    const keys = () =>
      readDiagnostics(profile).map((line) => {
        const detail = line.detail as { label?: string; event?: string } | null;
        return line.event === 'nimbrel.page_load' ? `${detail?.label} ${detail?.event}` : line.event;
      });
    // The set-up ends with the popup, whose page loads at once; the boot record is a command of the page.
    await waitFor(
      () => keys().includes('tray-menu Started') && keys().includes('frontend.boot'),
      'the popup and the boot record',
      30_000,
    );
    const mainLoaded = keys().indexOf('main Finished');
    expect(keys()[0]).toBe('main Started');
    expect(mainLoaded).toBeGreaterThan(0);
    expect(keys().indexOf('tray-menu Started')).toBeGreaterThan(mainLoaded);
    for (const command of ['frontend.boot', 'notification.windows_all_cleared']) {
      expect(keys().indexOf(command), command).toBeGreaterThan(mainLoaded);
    }
  });

  it('answers a call made as the document starts, before its transport is ready', async () => {
    const app = await DesktopApp.start(profile);
    const page = await app.mainPage();
    // The call goes out when the document's first element appears, before the transport's
    // handshake with the shell can have had its answer.
    await page.addInitScript(() => {
      const early = window as unknown as { __early?: Promise<unknown> };
      const observer = new MutationObserver(() => {
        observer.disconnect();
        early.__early = window.__NIMBREL_INTERNALS__?.invoke('early_call').catch((error: unknown) => error);
      });
      observer.observe(document, { childList: true, subtree: true });
    });
    await page.reload();
    const answer = await page.evaluate(() => (window as unknown as { __early?: Promise<unknown> }).__early);
    expect(answer).toBe('Command early_call not found');
  });

  it('delivers events to the listeners of the page', async () => {
    const app = await DesktopApp.start(profile);
    const page = await app.mainPage();
    const delivered = await page.evaluate(async () => {
      const internals = window.__NIMBREL_INTERNALS__;
      if (!internals) throw new Error('no page global');
      let received: (message: unknown) => void = () => undefined;
      const arrived = new Promise<unknown>((resolve) => (received = resolve));
      const handler = internals.transformCallback((message) => received(message));
      const eventId = await internals.invoke('plugin:event|listen', { event: 'e2e:ping', handler });
      await internals.invoke('plugin:event|emit', { event: 'e2e:ping', payload: { text: '离线' } });
      return { eventId, message: await arrived };
    });
    expect(delivered.message).toEqual({ event: 'e2e:ping', id: delivered.eventId, payload: { text: '离线' } });
  });

  it('keeps localStorage across a restart', async () => {
    const first = await DesktopApp.start(profile);
    const page = await first.mainPage();
    await page.evaluate(() => localStorage.setItem('ondaro:e2e-probe', 'kept'));
    expect(await first.stop()).toEqual({ code: 0, signal: null });

    const second = await DesktopApp.start(profile);
    const again = await second.mainPage();
    expect(await again.evaluate(() => localStorage.getItem('ondaro:e2e-probe'))).toBe('kept');
  });

  it('stores everything of its own and of its web engine in the application data folder', async () => {
    const app = await DesktopApp.start(profile);
    const page = await app.mainPage();
    await page.evaluate(() => localStorage.setItem('ondaro:e2e-probe', 'stored'));
    expect(await app.stop()).toEqual({ code: 0, signal: null });
    const entries = (folder: string) => fs.readdirSync(path.join(profile.root, folder));
    expect(entries('data')).toEqual([path.basename(profile.dataDir)]);
    expect(fs.existsSync(path.join(profile.dataDir, 'webview', 'Local Storage'))).toBe(true);
    // Mesa's shader cache is the graphics driver's, shared by every program of the user.
    expect(entries('cache').filter((entry) => entry !== 'mesa_shader_cache')).toEqual([]);
    expect(entries('config')).toEqual([]);
    expect(entries('home')).toEqual([]);
  });

  it('hands a second start over to the running instance, which shows its window', async () => {
    const app = await DesktopApp.start(profile);
    await app.mainPage();
    const window = await mainWindow(app);
    requestClose(window);
    await waitFor(() => !isViewable(window), 'the main window to hide');

    const second = await runToExit(profile);
    expect(second.code, second.output).toBe(0);
    await waitFor(() => events('nimbrel.single_instance').length === 1, 'nimbrel.single_instance');
    await waitFor(() => isViewable(window), 'the main window to show again');
    expect(detailOf('nimbrel.single_instance')).toEqual({});
  });

  it('starts again after a crash left its socket and lock behind', async () => {
    const first = await DesktopApp.start(profile);
    await first.mainPage();
    expect((await first.crash()).signal).toBe('SIGKILL');

    const second = await DesktopApp.start(profile);
    const page = await second.mainPage();
    expect(await page.evaluate(() => typeof window.__NIMBREL_INTERNALS__)).toBe('object');
  });

  it('hides the main window on a close request from the window manager', async () => {
    const app = await DesktopApp.start(profile);
    await waitFor(() => events('nimbrel.page_load').length === 2, 'the first page load', 30_000);
    expect(await app.evaluateRaw('document.visibilityState')).toBe('visible');
    const window = await mainWindow(app);
    requestClose(window);
    await waitFor(() => events('nimbrel.close_requested').length === 1, 'nimbrel.close_requested');
    await waitFor(() => !isViewable(window), 'the main window to hide');
    expect(detailOf('nimbrel.close_requested')).toEqual({});
    await waitFor(async () => (await app.evaluateRaw('document.visibilityState')) === 'hidden', 'a hidden page');
    expect(app.child.exitCode).toBeNull();
  });

  it('logs a page-load pair for a reload and nothing for a hash-route change', async () => {
    const app = await DesktopApp.start(profile);
    const page = await app.mainPage();
    const phases = () => events('nimbrel.page_load').map((line) => (line.detail as { event: string }).event);
    await waitFor(() => phases().length === 2, 'the first load');

    await page.reload();
    await waitFor(() => phases().length === 4, 'the reload');
    expect(phases()).toEqual(['Started', 'Finished', 'Started', 'Finished']);
    // The reload keeps whatever route the web client had reached.
    expect(detailOf('nimbrel.page_load', 2)).toEqual({
      event: 'Started',
      label: 'main',
      url: expect.stringMatching(/^nimbrel:\/\/localhost\/index\.html(#.*)?$/),
    });

    // The router may send an unknown route on; the first hash change is what counts here.
    await page.evaluate(
      () =>
        new Promise<void>((resolve) => {
          window.addEventListener('hashchange', () => resolve(), { once: true });
          window.location.hash = '#/e2e-route';
        }),
    );
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(phases()).toHaveLength(4);
  });

  it('opens at 1440 × 820 and refuses to shrink below 680 × 484', async () => {
    const app = await DesktopApp.start(profile);
    await app.mainPage();
    const window = await mainWindow(app);
    expect(geometry(window)).toMatchObject({ width: 1440, height: 820 });

    moveResize(window, { x: 100, y: 100, width: 300, height: 200 });
    await waitFor(() => geometry(window).width !== 1440, 'the resize');
    expect(geometry(window)).toMatchObject({ width: 680, height: 484 });
  });

  it('resizes the frameless window from its own edges', async () => {
    const app = await DesktopApp.start(profile);
    await app.mainPage();
    const window = await mainWindow(app);
    const before = geometry(window);
    const middle = before.y + Math.round(before.height / 2);
    const edge = before.x + before.width - 2;
    drag({ x: edge, y: middle }, { x: edge + 120, y: middle });
    await waitFor(() => geometry(window).width > before.width, 'the window to grow');
    expect(geometry(window)).toMatchObject({ x: before.x, y: before.y, height: before.height });

    const grown = geometry(window);
    const inside = before.x + 200;
    drag({ x: inside, y: middle }, { x: inside + 120, y: middle });
    expect(geometry(window)).toEqual(grown);
  });

  it('restores the window geometry after an orderly end', async () => {
    const first = await DesktopApp.start(profile);
    await first.mainPage();
    const window = await mainWindow(first);
    const target = { x: 150, y: 120, width: 1000, height: 700 };
    moveResize(window, target);
    await waitFor(() => geometry(window).width === 1000, 'the resize');
    expect(await first.stop()).toEqual({ code: 0, signal: null });

    const second = await DesktopApp.start(profile);
    await second.mainPage();
    const restored = await mainWindow(second);
    await waitFor(() => geometry(restored).width === 1000, 'the restored size');
    expect(geometry(restored)).toEqual(target);
  });

  it('shows the window at start even when it was hidden when the program ended', async () => {
    const first = await DesktopApp.start(profile);
    await first.mainPage();
    requestClose(await mainWindow(first));
    await waitFor(() => managedWindow(first.pid) === undefined, 'the main window to hide');
    expect(await first.stop()).toEqual({ code: 0, signal: null });
    const saved = JSON.parse(fs.readFileSync(path.join(profile.dataDir, '.window-state.json'), 'utf8')) as Record<
      string,
      { visible?: boolean }
    >;
    expect(Object.keys(saved)).toEqual(['main']);
    expect(saved.main?.visible).toBe(false);

    const second = await DesktopApp.start(profile);
    await second.mainPage();
    expect(isViewable(await mainWindow(second))).toBe(true);
  });
});
