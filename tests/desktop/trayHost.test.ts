import fs from 'node:fs';
import path from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { DesktopApp, readDiagnostics, waitFor } from './support/desktopApp';
import { serverSuite } from './support/serverSuite';
import { clickTrayIcon, hasTrayHost, placedTrayIcon, TOOLTIP, trayIcon } from './support/trayHost';
import { activate, isViewable, managedWindow, requestClose, wmState } from './support/x11';

// The program embeds the web client built against VELMORA_TEST_API_PORT; the test server runs there.
const port = process.env.VELMORA_TEST_API_PORT;
// scripts/test-shell.sh keeps the tray host running and lets the suite stop it for a while.
const control = process.env.VELMORA_TRAY_HOST_CONTROL;

/** Ends the tray host and keeps a new one from starting, as when a panel goes away. */
function stopTrayHost(): void {
  fs.writeFileSync(path.join(control!, 'paused'), '');
  const pid = Number(fs.readFileSync(path.join(control!, 'pid'), 'utf8'));
  try {
    process.kill(pid, 'SIGTERM');
  } catch {
    // already ended
  }
}

function startTrayHost(): void {
  fs.rmSync(path.join(control!, 'paused'), { force: true });
}

describe.skipIf(!port || !control || !hasTrayHost())('the desktop program while the tray host comes and goes', () => {
  const suite = serverSuite(port!);
  afterEach(async () => {
    startTrayHost();
    await waitFor(hasTrayHost, 'the tray host for the next test', 15_000);
  });

  const count = (event: string) => readDiagnostics(suite.profile).filter((line) => line.event === event).length;

  it('shows the icon when a host appears and minimises on close while there is none', async () => {
    // A session whose panel starts after the program.
    stopTrayHost();
    await waitFor(() => !hasTrayHost(), 'the tray host to end');
    const app = await DesktopApp.start(suite.profile);
    await app.mainPage();
    await app.disconnect();
    const window = await waitFor(() => managedWindow(app.pid), 'the main window to be managed', 30_000);
    expect(count('nimbrel.tray_unavailable')).toBe(1);
    expect(trayIcon()).toBeUndefined();

    startTrayHost();
    const icon = await placedTrayIcon('the tray icon of a host that came later');
    expect(icon.tooltip).toBe(`${TOOLTIP}离线`);
    await waitFor(() => count('nimbrel.tray_available') === 1, 'the program to notice the host');
    // With the icon, closing hides the window and a left click on the icon brings it back.
    requestClose(window);
    await waitFor(() => !isViewable(window), 'the window to hide');
    clickTrayIcon(icon.at, 1);
    await waitFor(() => isViewable(window), 'the window back through the icon');

    // The panel goes away: nothing would lead back to a hidden window, so closing minimises.
    stopTrayHost();
    await waitFor(() => count('nimbrel.tray_unavailable') === 2, 'the program to notice the host gone', 15_000);
    requestClose(window);
    await waitFor(() => wmState(window).includes('HIDDEN'), 'the window to minimise');
    activate(window);
    await waitFor(() => !wmState(window).includes('HIDDEN'), 'the window to come back');

    // The panel is back: the same icon shows again, and closing hides to it.
    startTrayHost();
    const back = await placedTrayIcon('the tray icon again');
    expect(back.tooltip).toBe(`${TOOLTIP}离线`);
    await waitFor(() => count('nimbrel.tray_available') === 2, 'the program to notice the host back', 15_000);
    requestClose(window);
    await waitFor(() => !isViewable(window), 'the window to hide to the tray again');
    expect(wmState(window)).not.toContain('HIDDEN');
  }, 180_000);
});
