import http from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Page } from 'playwright-core';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import path from 'node:path';
import {
  DesktopApp,
  executablePath,
  MAIN_URL,
  processEnded,
  programPid,
  readDiagnostics,
  runToExit,
  useFreshProfile,
  waitFor,
  type Diagnostic,
} from './support/desktopApp';
import './support/pageGlobal';
import { POPUP_URL } from './support/trayHost';
import {
  activate,
  clipboardText,
  doubleClick,
  drag,
  geometry,
  isViewable,
  managedWindow,
  pressKey,
  windowTitled,
  wmState,
} from './support/x11';

const profile = useFreshProfile();

interface Outcome {
  ok?: unknown;
  error?: unknown;
}

/** One call from the main page: its answer or its rejection. */
/** A page-load line of the main window (the hidden tray popup loads its own page as well). */
const isMainPageLoad = (line: Diagnostic) =>
  line.event === 'nimbrel.page_load' && (line.detail as { label?: string }).label === 'main';

function call(page: Page, command: string, args?: unknown): Promise<Outcome> {
  return page.evaluate(
    ([name, value]) =>
      window.__NIMBREL_INTERNALS__!.invoke(name, value as Record<string, unknown> | undefined).then(
        (ok: unknown) => ({ ok }),
        (error: unknown) => ({ error }),
      ),
    [command, args] as const,
  );
}

async function started(): Promise<{ app: DesktopApp; page: Page; window: string }> {
  const app = await DesktopApp.start(profile);
  const page = await app.mainPage();
  const window = await waitFor(() => managedWindow(app.pid), 'the main window to be managed');
  return { app, page, window };
}

/** Records the page's window events in window.__windowEvents. */
async function recordWindowEvents(page: Page): Promise<void> {
  await page.evaluate(async () => {
    const internals = window.__NIMBREL_INTERNALS__!;
    const seen: string[] = [];
    (window as unknown as { __windowEvents: string[] }).__windowEvents = seen;
    for (const event of ['nimbrel://resize', 'nimbrel://close-requested']) {
      const handler = internals.transformCallback(() => seen.push(event));
      await internals.invoke('plugin:event|listen', { event, handler });
    }
  });
}

const windowEvents = (page: Page) =>
  page.evaluate(() => (window as unknown as { __windowEvents: string[] }).__windowEvents);

describe('command bridge', () => {
  it('answers the refusal texts of the bridge and the gate from the main page', async () => {
    const { page } = await started();
    expect(await call(page, 'no_such_command')).toEqual({ error: 'Command no_such_command not found' });
    expect(await call(page, 'Notify', { title: 't' })).toEqual({ error: 'Command Notify not found' });
    expect(await call(page, 'set_notification_open_scope', {})).toEqual({
      error:
        'invalid args `notificationScope` for command `set_notification_open_scope`: command ' +
        'set_notification_open_scope missing required key notificationScope',
    });
    expect(await call(page, 'tray_menu_snapshot')).toEqual({ error: '不允许的窗口' });
    expect(await call(page, 'tray_menu_action', { action: 'quit' })).toEqual({
      error: 'invalid args `scope` for command `tray_menu_action`: command tray_menu_action missing required key scope',
    });
    expect(await call(page, 'set_notification_open_scope', new Uint8Array([1, 2]))).toEqual({
      error:
        'invalid args `notificationScope` for command `set_notification_open_scope`: command ' +
        'set_notification_open_scope expected a value for key notificationScope but the IPC call used a bytes payload',
    });
    for (const outside of [
      'plugin:window|hide',
      'plugin:window|set_focus',
      'plugin:clipboard|read_text',
      'plugin:x|y',
    ]) {
      expect(await call(page, outside)).toEqual({ error: 'operation not allowed' });
    }
    expect(await call(page, 'plugin:app|bundle_type')).toEqual({ error: 'operation not supported' });
  });

  it('keeps the notification-open state and writes diagnostics for the page', async () => {
    const { page } = await started();
    expect(await call(page, 'get_pending_notification_open')).toEqual({ ok: null });
    expect(await call(page, 'set_notification_open_scope', { notificationScope: ' \u3000' })).toEqual({
      error: '通知会话范围不能为空',
    });
    expect(await call(page, 'set_notification_open_scope', { notificationScope: 'm:a:f' })).toEqual({ ok: null });
    expect(await call(page, 'ack_notification_open', { activationId: -1 })).toEqual({
      error:
        'invalid args `activationId` for command `ack_notification_open`: invalid value: integer `-1`, expected u64',
    });
    expect(await call(page, 'ack_notification_open', { activationId: 0 })).toEqual({ ok: null });
    expect(await call(page, 'discard_pending_notification_open', { notificationScope: 'm:a:f' })).toEqual({
      ok: null,
    });
    expect(
      await call(page, 'log_diagnostic', { payload: { event: 'e2e.probe', level: 'x', detail: { b: 1, a: '离线' } } }),
    ).toEqual({ ok: null });
    expect(await call(page, 'log_diagnostic', { payload: ['e2e.pair', null] })).toEqual({ ok: null });
    const lines = readDiagnostics(profile).filter((line) => line.event.startsWith('e2e.'));
    expect(lines.map(({ event, detail }) => ({ event, detail }))).toEqual([
      { event: 'e2e.probe', detail: { a: '离线', b: 1 } },
      { event: 'e2e.pair', detail: {} },
    ]);
  });

  it('serves the small operations: app version, clipboard text, shell open, badge and overlay', async () => {
    const { page } = await started();
    expect(await call(page, 'plugin:app|version')).toEqual({ ok: '0.1.47' });
    expect(await call(page, 'plugin:clipboard|write_text', { text: '复制 e2e' })).toEqual({ ok: null });
    expect(clipboardText()).toBe('复制 e2e');
    expect(await call(page, 'plugin:shell|open', { path: 'file:///etc/passwd' })).toEqual({
      error: 'only http and https addresses can be opened',
    });
    expect(await call(page, 'plugin:window|set_badge_count', { value: 3 })).toEqual({ ok: null });
    expect(await call(page, 'plugin:window|set_badge_count', { value: null })).toEqual({ ok: null });
    const png = await page.evaluate(async () => {
      const canvas = document.createElement('canvas');
      canvas.width = 8;
      canvas.height = 8;
      const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
      return Array.from(new Uint8Array(await blob!.arrayBuffer()));
    });
    expect(await call(page, 'plugin:window|set_overlay_icon', { value: png })).toEqual({ ok: null });
    expect(await call(page, 'plugin:window|set_overlay_icon', { value: [1, 2, 3] })).toEqual({
      error: 'the overlay icon is not an image',
    });
    expect(await call(page, 'plugin:window|set_overlay_icon', { value: null })).toEqual({ ok: null });
    expect(await call(page, 'plugin:window|request_user_attention', { value: 'informational' })).toEqual({ ok: null });
    expect(await call(page, 'plugin:window|request_user_attention', { value: 'loud' })).toEqual({
      error:
        'invalid args `value` for command `plugin:window|request_user_attention`: unknown variant "loud", ' +
        'expected `critical` or `informational`',
    });
  });
});

describe('save dialog', () => {
  it('answers the chosen path, or null when cancelled, while the page goes on', async () => {
    const { page } = await started();
    const target = path.join(profile.root, 'saved.png');
    const ask = () =>
      page.evaluate((defaultPath) => {
        const pending = window as unknown as { __saved: Promise<unknown> };
        pending.__saved = window.__NIMBREL_INTERNALS__!.invoke('plugin:dialog|save', {
          options: { title: '保存图片', defaultPath, filters: [{ name: 'PNG', extensions: ['png'] }] },
        });
      }, target);
    const answer = () => page.evaluate(() => (window as unknown as { __saved: Promise<unknown> }).__saved);

    await ask();
    const dialog = await waitFor(() => windowTitled('保存图片'), 'the save dialog');
    expect(await call(page, 'get_pending_notification_open')).toEqual({ ok: null });
    activate(dialog);
    pressKey('Return');
    expect(await answer()).toBe(target);

    await ask();
    activate(await waitFor(() => windowTitled('保存图片'), 'the save dialog again'));
    pressKey('Escape');
    expect(await answer()).toBeNull();
  });
});

describe('process restart', () => {
  it('ends the program and starts it again as the one running instance', async () => {
    const { app, page } = await started();
    // The page goes with the program, perhaps before the evaluation can answer.
    await page
      .evaluate(() => {
        void window.__NIMBREL_INTERNALS__!.invoke('plugin:process|restart');
      })
      .catch(() => undefined);
    expect(await app.exited).toEqual({ code: 0, signal: null });
    const pid = await waitFor(() => programPid(profile, executablePath(), app.pid), 'the new program', 30_000);
    try {
      const loads = () =>
        readDiagnostics(profile).filter(
          (line) => isMainPageLoad(line) && (line.detail as { event?: string }).event === 'Finished',
        );
      await waitFor(() => loads().length === 2, 'the new program to load its page', 30_000);
      const third = await runToExit(profile);
      expect(third.code, third.output).toBe(0);
      await waitFor(
        () => readDiagnostics(profile).some((line) => line.event === 'nimbrel.single_instance'),
        'the new program to take the hand-over',
      );
    } finally {
      process.kill(pid, 'SIGTERM');
      await waitFor(() => processEnded(pid), 'the new program to end', 20_000);
    }
  });
});

describe('window operations of the page', () => {
  it('minimises, maximises and pins the real window under the window manager', async () => {
    const { page, window } = await started();
    await recordWindowEvents(page);
    const before = geometry(window);

    expect(await call(page, 'plugin:window|toggle_maximize')).toEqual({ ok: null });
    await waitFor(() => wmState(window).includes('MAXIMIZED_VERT'), 'the window to maximise');
    expect(wmState(window)).toEqual(expect.arrayContaining(['MAXIMIZED_VERT', 'MAXIMIZED_HORZ']));
    await waitFor(async () => (await call(page, 'plugin:window|is_maximized')).ok === true, 'is_maximized');
    await waitFor(async () => (await windowEvents(page)).includes('nimbrel://resize'), 'a resize event');
    expect(await call(page, 'plugin:window|toggle_maximize')).toEqual({ ok: null });
    await waitFor(() => !wmState(window).includes('MAXIMIZED_VERT'), 'the window to be restored');
    await waitFor(() => geometry(window).width === before.width, 'the normal size');

    expect(await call(page, 'plugin:window|is_always_on_top')).toEqual({ ok: false });
    expect(await call(page, 'plugin:window|set_always_on_top', { value: true })).toEqual({ ok: null });
    await waitFor(() => wmState(window).includes('ABOVE'), 'the window to stay on top');
    expect(await call(page, 'plugin:window|is_always_on_top')).toEqual({ ok: true });
    expect(await call(page, 'plugin:window|set_always_on_top', { value: 'yes' })).toEqual({
      error:
        'invalid args `value` for command `plugin:window|set_always_on_top`: invalid type: string "yes", expected a boolean',
    });
    expect(await call(page, 'plugin:window|set_always_on_top', { value: false })).toEqual({ ok: null });
    await waitFor(() => !wmState(window).includes('ABOVE'), 'the window to leave the top');
    expect(isViewable(window)).toBe(true);

    expect(await call(page, 'plugin:window|minimize')).toEqual({ ok: null });
    await waitFor(() => wmState(window).includes('HIDDEN'), 'the window to minimise');
    await waitFor(async () => (await call(page, 'plugin:window|is_minimized')).ok === true, 'is_minimized');
    activate(window);
    await waitFor(() => !wmState(window).includes('HIDDEN'), 'the window to come back');
    await waitFor(async () => (await call(page, 'plugin:window|is_focused')).ok === true, 'is_focused');
  });

  it('closes through the close-request path: hidden, logged and told to the page', async () => {
    const { app, page, window } = await started();
    await recordWindowEvents(page);
    expect(await call(page, 'plugin:window|close')).toEqual({ ok: null });
    await waitFor(() => !isViewable(window), 'the main window to hide');
    expect(readDiagnostics(profile).filter((line) => line.event === 'nimbrel.close_requested')).toHaveLength(1);
    await waitFor(async () => (await windowEvents(page)).includes('nimbrel://close-requested'), 'the page event');
    expect(await call(page, 'plugin:window|is_visible')).toEqual({ ok: false });
    expect(app.child.exitCode).toBeNull();
  });

  it('drags by an element that carries the drag-region attribute itself; a double press maximises', async () => {
    const { page, window } = await started();
    await page.evaluate(() => {
      const region = document.createElement('div');
      region.setAttribute('data-nimbrel-drag-region', '');
      region.style.cssText =
        'position:fixed;left:300px;top:300px;width:400px;height:200px;z-index:99999;background:#ccc';
      const child = document.createElement('button');
      child.style.cssText = 'position:absolute;left:250px;top:120px;width:100px;height:50px';
      region.appendChild(child);
      document.body.appendChild(region);
      return new Promise((resolve) => requestAnimationFrame(resolve));
    });
    const start = geometry(window);
    // The press goes through the page to the shell before the window manager takes the move: the
    // pauses leave a loaded two-core machine time for it.
    drag({ x: start.x + 320, y: start.y + 320 }, { x: start.x + 370, y: start.y + 345 }, 0.4);
    // The window manager may move it in several steps: wait until it has come most of the way.
    await waitFor(() => geometry(window).x - start.x > 10, 'the window to move');
    let moved = geometry(window);
    await waitFor(async () => {
      await new Promise((resolve) => setTimeout(resolve, 200));
      const now = geometry(window);
      const settled = now.x === moved.x && now.y === moved.y;
      moved = now;
      return settled;
    }, 'the window to come to rest');

    drag({ x: moved.x + 600, y: moved.y + 445 }, { x: moved.x + 650, y: moved.y + 470 }, 0.4);
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(geometry(window)).toEqual(moved); // the child keeps its press
    expect((await call(page, 'plugin:window|is_maximized')).ok).toBe(false);

    doubleClick({ x: moved.x + 400, y: moved.y + 360 });
    await waitFor(() => wmState(window).includes('MAXIMIZED_VERT'), 'a double press to maximise');
  });
});

describe('page trust', () => {
  let requests = 0;
  let server: http.Server;
  let remote = '';

  beforeEach(async () => {
    requests = 0;
    server = http.createServer((_request, response) => {
      requests += 1;
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end('<!doctype html><p>remote</p>');
    });
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    remote = `http://127.0.0.1:${(server.address() as AddressInfo).port}/`;
  });

  afterEach(() => {
    server.close();
  });

  // Over a plain connection: Playwright's own handling of new windows would hold the page.
  it('keeps the main frame on its origin and opens no windows', async () => {
    const app = await DesktopApp.start(profile);
    await waitFor(() => readDiagnostics(profile).filter(isMainPageLoad).length >= 2, 'the first page load', 30_000);
    await app.evaluateRaw(`setTimeout(() => { window.location.href = ${JSON.stringify(remote)}; }, 0)`);
    await app.evaluateRaw(`window.__opened = window.open(${JSON.stringify(remote)}); 0`);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    expect(await app.evaluateRaw('window.location.origin + window.location.pathname')).toBe(MAIN_URL);
    expect(await app.evaluateRaw('typeof window.__NIMBREL_INTERNALS__')).toBe('object');
    expect(await app.evaluateRaw('window.__opened.closed')).toBe(true);
    expect(requests).toBe(0);
    const targets = (await (await fetch(`http://127.0.0.1:${app.debugPort}/json/list`)).json()) as Array<{
      url: string;
    }>;
    // The main page and the tray popup's, nothing opened.
    expect(targets.map((target) => target.url.replace(/#.*$/, '')).sort()).toEqual([
      MAIN_URL,
      'nimbrel://localhost/tray-menu.html',
    ]);
  });

  it('keeps the listeners and pending calls of a page whose navigation was refused, and logs no load', async () => {
    const { page, window: mainWindow } = await started();
    await recordWindowEvents(page);
    const target = path.join(profile.root, 'kept.png');
    await page.evaluate((defaultPath) => {
      const pending = window as unknown as { __saved: Promise<unknown> };
      pending.__saved = window.__NIMBREL_INTERNALS__!.invoke('plugin:dialog|save', {
        options: { title: '保存图片', defaultPath },
      });
    }, target);
    const dialog = await waitFor(() => windowTitled('保存图片'), 'the save dialog');
    await page.evaluate((url) => {
      window.location.href = url;
    }, remote);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    expect(page.url()).toMatch(/^nimbrel:\/\/localhost\/index\.html/);

    activate(dialog);
    pressKey('Return');
    expect(await page.evaluate(() => (window as unknown as { __saved: Promise<unknown> }).__saved)).toBe(target);
    expect(await call(page, 'plugin:window|toggle_maximize')).toEqual({ ok: null });
    await waitFor(() => wmState(mainWindow).includes('MAXIMIZED_VERT'), 'the window to maximise');
    await waitFor(async () => (await windowEvents(page)).includes('nimbrel://resize'), 'the resize event');
    const loads = readDiagnostics(profile).filter(isMainPageLoad);
    // The first load's end may carry the route the page went to on its way (signed out: "#/login").
    const addresses = loads.map((line) => (line.detail as { url: string }).url.replace(/#.*$/, ''));
    expect(addresses).toEqual([MAIN_URL, MAIN_URL]);
    expect(requests).toBe(0);
  });

  it('keeps the tray popup on its own page and logs no load for a navigation it refused', async () => {
    const app = await DesktopApp.start(profile);
    await app.mainPage();
    const popupLoads = () =>
      readDiagnostics(profile)
        .filter(
          (line) => line.event === 'nimbrel.page_load' && (line.detail as { label?: string }).label === 'tray-menu',
        )
        .map((line) => line.detail as { url: string; event: string });
    await waitFor(() => popupLoads().length === 2, 'the popup page loaded', 30_000);
    // The main window's page on the same origin is no page of the popup.
    await app.evaluateRaw(`window.location.href = ${JSON.stringify(MAIN_URL)}`, POPUP_URL).catch(() => undefined);
    // A reload of its own page afterwards: its lines come after any of the refused navigation.
    await app.evaluateRaw('window.location.reload()', POPUP_URL).catch(() => undefined);
    await waitFor(() => popupLoads().length >= 4, 'the popup page loaded again');
    expect(popupLoads()).toEqual([
      { label: 'tray-menu', url: POPUP_URL, event: 'Started' },
      { label: 'tray-menu', url: POPUP_URL, event: 'Finished' },
      { label: 'tray-menu', url: POPUP_URL, event: 'Started' },
      { label: 'tray-menu', url: POPUP_URL, event: 'Finished' },
    ]);
    expect(await app.evaluateRaw('window.location.href', POPUP_URL)).toBe(POPUP_URL);
  });

  it('brings the main frame back from about:blank to the application page', async () => {
    const app = await DesktopApp.start(profile);
    const page = await app.mainPage();
    await page
      .evaluate(() => {
        window.location.href = 'about:blank';
      })
      .catch(() => undefined);
    await waitFor(
      async () => (await app.evaluateRaw('window.location.origin + window.location.pathname')) === MAIN_URL,
      'the application page again',
    );
    await page.waitForFunction(() => window.__NIMBREL_INTERNALS__ !== undefined);
    expect(await call(page, 'plugin:app|version')).toEqual({ ok: '0.1.47' });
    const loads = await waitFor(() => {
      const lines = readDiagnostics(profile).filter(isMainPageLoad);
      return lines.length >= 4 && lines;
    }, 'the page-load lines of the return');
    expect(loads.map((line) => (line.detail as { event: string }).event)).toEqual([
      'Started',
      'Finished',
      'Started',
      'Finished',
    ]);
  });

  it('gives sub-frames no transport to the shell, whatever their origin', async () => {
    const { page } = await started();
    // The pages' policy admits no frames at all; the shell's own guarantee must hold without it.
    const devtools = await page.context().newCDPSession(page);
    await devtools.send('Page.setBypassCSP', { enabled: true });
    await page.reload();
    await page.evaluate(async (url) => {
      for (const src of [url, 'nimbrel://localhost/tray-menu.html']) {
        const frame = document.createElement('iframe');
        frame.src = src;
        const loaded = new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
        document.body.appendChild(frame);
        await loaded;
      }
    }, remote);
    const frames = page.frames().filter((frame) => frame !== page.mainFrame());
    expect(frames.map((frame) => frame.url())).toEqual([remote, 'nimbrel://localhost/tray-menu.html']);
    for (const frame of frames) {
      const reach = await frame.evaluate(() => ({
        transport: typeof (window as unknown as { qt?: unknown }).qt,
        internals: typeof window.__NIMBREL_INTERNALS__,
      }));
      expect(reach, frame.url()).toEqual({ transport: 'undefined', internals: 'undefined' });
    }
  });
});
