import fs from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { DesktopApp, waitFor } from './support/desktopApp';
import { serverSuite, signInByPassword } from './support/serverSuite';
import {
  click,
  clickInPopup,
  clickTrayIcon,
  hasTrayHost,
  openPopup,
  placedTrayIcon,
  POPUP_URL,
  popupState,
  TOOLTIP,
  trayIcon,
} from './support/trayHost';
import { geometry, isViewable, managedWindow, requestClose } from './support/x11';

// The program embeds the web client built against VELMORA_TEST_API_PORT; the test server runs there.
const port = process.env.VELMORA_TEST_API_PORT;
const SCREENSHOTS = process.env.VELMORA_SCREENSHOT_DIR;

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
    const icon = (await placedTrayIcon('the tray icon in its place')).at;
    const popup = await openPopup(icon);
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
    clickTrayIcon(icon, 3);
    await waitFor(() => isViewable(popup), 'the popup to show again');
    await clickInPopup(app, popup, 'button[data-action="quit"]');
    expect(await app.exited).toEqual({ code: 0, signal: null });
  }, 120_000);

  it('hides the popup when it loses the focus and restores the main window on a left click', async () => {
    const app = await DesktopApp.start(suite.profile);
    await app.mainPage();
    const icon = (await placedTrayIcon('the tray icon')).at;
    await waitFor(async () => (await popupState(app)).enabled === 1, 'the popup page');
    const popup = await openPopup(icon);
    click(200, 600, 1);
    await waitFor(() => !isViewable(popup), 'the popup to hide');

    // Closed to the tray, the main window comes back on a left click.
    const main = await waitFor(() => managedWindow(app.pid), 'the main window');
    requestClose(main);
    await waitFor(() => !isViewable(main), 'the main window to hide');
    clickTrayIcon(icon, 1);
    await waitFor(() => isViewable(main), 'the main window back');
  }, 90_000);
});
