import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { DesktopApp, waitFor } from './support/desktopApp';
import { serverSuite, signInByPassword } from './support/serverSuite';
import { geometry, isViewable, managedWindow, requestClose, type Geometry } from './support/x11';

// The program embeds the web client built against VELMORA_TEST_API_PORT; the test server runs there.
// scripts/test-shell.sh runs a tray host (trayer) beside the window manager.
const port = process.env.VELMORA_TEST_API_PORT;
const SCREENSHOTS = process.env.VELMORA_SCREENSHOT_DIR;
const POPUP_URL = 'nimbrel://localhost/tray-menu.html';
const TOOLTIP = 'Velmora客服 · ';

function run(program: string, args: string[]): string {
  try {
    return execFileSync(program, args, { encoding: 'utf8', timeout: 10_000 }).trim();
  } catch {
    return '';
  }
}

const hasTrayHost = () => run('xdotool', ['search', '--class', 'trayer']) !== '';

/** The tray icon's window carries the tooltip as its name. */
function trayIcon(): { window: string; tooltip: string; at: Geometry } | undefined {
  const window = run('xdotool', ['search', '--name', `^${TOOLTIP}`]).split('\n')[0];
  if (!window) return undefined;
  return { window, tooltip: run('xdotool', ['getwindowname', window]), at: geometry(window) };
}

function popupWindow(): string | undefined {
  return run('xdotool', ['search', '--name', '^Velmora客服状态$']).split('\n')[0] || undefined;
}

function click(x: number, y: number, button: 1 | 3): void {
  run('xdotool', ['mousemove', String(Math.round(x)), String(Math.round(y)), 'click', String(button)]);
}

/** Clicks a popup button where the screen shows it. */
async function clickInPopup(app: DesktopApp, window: string, selector: string): Promise<void> {
  const box = (await app.evaluateRaw(
    `(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`,
    POPUP_URL,
  )) as { x: number; y: number };
  const at = geometry(window);
  click(at.x + box.x, at.y + box.y, 1);
}

// The popup is made once the main page has loaded: its page may still be loading when first asked.
const popupState = (app: DesktopApp) =>
  app.evaluateRaw(
    `({ checked: document.querySelector('[data-status][aria-checked="true"]')?.dataset.status,
        feedback: document.getElementById('feedback')?.textContent,
        enabled: [...document.querySelectorAll('button[data-action]')].filter((b) => !b.disabled).length })`,
    POPUP_URL,
  ) as Promise<{ checked: string; feedback: string; enabled: number }>;

describe.skipIf(!port || !hasTrayHost())('the tray of the desktop program', () => {
  const suite = serverSuite(port!);

  it('shows the status, changes it from the popup, reports a request left unanswered and quits', async () => {
    const app = await DesktopApp.start(suite.profile);
    const page = await app.mainPage();
    const start = await waitFor(trayIcon, 'the tray icon', 30_000);
    expect(start.tooltip).toBe(`${TOOLTIP}离线`);

    await signInByPassword(page, 'agent03');
    // agent03 starts away.
    await waitFor(() => trayIcon()?.tooltip === `${TOOLTIP}离开`, 'the away tooltip');
    await waitFor(async () => (await popupState(app)).checked === 'away', 'the popup page signed in');

    // A right click opens the popup beside the icon, inside the screen.
    const icon = trayIcon()!.at;
    click(icon.x + icon.width / 2, icon.y + icon.height / 2, 3);
    const popup = await waitFor(() => {
      const window = popupWindow();
      return window && isViewable(window) && window;
    }, 'the popup to show');
    const placed = geometry(popup);
    expect(placed.width).toBe(250);
    expect(placed.height).toBe(294);
    expect(placed.x + placed.width).toBeLessThanOrEqual(1920);
    expect(placed.x + placed.width).toBeGreaterThanOrEqual(icon.x);
    expect(placed.y).toBeGreaterThanOrEqual(icon.y + icon.height / 2);
    expect(placed.y - (icon.y + icon.height)).toBeLessThan(40);
    const shot = await app.screenshotRaw(POPUP_URL);
    if (SCREENSHOTS) fs.writeFileSync(path.join(SCREENSHOTS, 'desktop-tray-popup.png'), shot);

    // 忙碌 reaches the server; popup and tooltip follow.
    await clickInPopup(app, popup, 'button[data-status="busy"]');
    await waitFor(async () => (await popupState(app)).checked === 'busy', 'the popup to show 忙碌');
    await waitFor(() => trayIcon()?.tooltip === `${TOOLTIP}忙碌`, 'the busy tooltip');
    // The web client sets the status over its realtime channel (REST when that fails).
    const frames =
      await suite.control<Array<{ agentId: string; type: string; payload?: { status?: string } }>>('realtime/received');
    const requests = await suite.control<Array<{ method: string; path: string; body: string }>>('requests');
    const overRealtime = frames.some(
      (frame) => frame.agentId === 'a-1003' && frame.type === 'agent.status.set' && frame.payload?.status === 'busy',
    );
    const overRest = requests.some(
      (r) => r.method === 'PATCH' && r.path.endsWith('/status') && r.body.includes('busy'),
    );
    expect(overRealtime || overRest).toBe(true);

    // A main window that never answers: the request expires after 20 s and the choices come back.
    const devtools = await page.context().newCDPSession(page);
    await devtools.send('Debugger.enable');
    await devtools.send('Debugger.pause');
    await app.evaluateRaw(`document.querySelector('button[data-status="online"]').click()`, POPUP_URL);
    await waitFor(async () => (await popupState(app)).feedback === '正在保存…', 'the pending request');
    const expired = await waitFor(
      async () => {
        const state = await popupState(app);
        return state.feedback === '请求暂未完成，请回主窗口确认后重试' && state;
      },
      'the expiry message',
      40_000,
    );
    expect(expired).toEqual({ checked: 'busy', feedback: '请求暂未完成，请回主窗口确认后重试', enabled: 5 });
    await devtools.send('Debugger.resume');
    await devtools.detach();

    // 退出程序 in the popup ends the program with 0.
    click(icon.x + icon.width / 2, icon.y + icon.height / 2, 3);
    await waitFor(() => isViewable(popup), 'the popup to show again');
    await clickInPopup(app, popup, 'button[data-action="quit"]');
    expect(await app.exited).toEqual({ code: 0, signal: null });
  }, 120_000);

  it('hides the popup when it loses the focus and restores the main window on a left click', async () => {
    const app = await DesktopApp.start(suite.profile);
    await app.mainPage();
    const icon = (await waitFor(trayIcon, 'the tray icon', 30_000)).at;
    await waitFor(async () => (await popupState(app)).enabled === 1, 'the popup page');
    click(icon.x + icon.width / 2, icon.y + icon.height / 2, 3);
    const popup = await waitFor(() => {
      const window = popupWindow();
      return window && isViewable(window) && window;
    }, 'the popup to show');
    click(200, 600, 1);
    await waitFor(() => !isViewable(popup), 'the popup to hide');

    // Closed to the tray, the main window comes back on a left click.
    const main = await waitFor(() => managedWindow(app.pid), 'the main window');
    requestClose(main);
    await waitFor(() => !isViewable(main), 'the main window to hide');
    click(icon.x + icon.width / 2, icon.y + icon.height / 2, 1);
    await waitFor(() => isViewable(main), 'the main window back');
  }, 90_000);
});
