import { describe, expect, it } from 'vitest';
import {
  DesktopApp,
  executablePath,
  MAIN_URL,
  processEnded,
  programPid,
  readDiagnostics,
  waitFor,
  type Profile,
} from './support/desktopApp';
import { serverSuite, signInByPassword } from './support/serverSuite';
import { hasTrayHost, openPopup, POPUP_URL, popupState, trayIcon } from './support/trayHost';
import { activate, isActive, managedWindow, pressKey, windowTitled } from './support/x11';

// The program embeds the web client built against VELMORA_TEST_API_PORT; the test server runs there.
const port = process.env.VELMORA_TEST_API_PORT;

interface ProcessEnd {
  label: string;
  reason: string;
  exitCode: number;
  reload: boolean;
}

const processEnds = (profile: Profile, label: string) =>
  readDiagnostics(profile)
    .filter((line) => line.event === 'nimbrel.page_process_ended')
    .map((line) => line.detail as ProcessEnd)
    .filter((detail) => detail.label === label);

const pageLoads = (profile: Profile, label: string, event: string) =>
  readDiagnostics(profile).filter((line) => {
    const detail = line.detail as { label?: string; event?: string };
    return line.event === 'nimbrel.page_load' && detail.label === label && detail.event === event;
  }).length;

/** The page's answer, or nothing while it is gone or loading again. */
const evaluate = (app: DesktopApp, expression: string, url: string) =>
  app.evaluateRaw(expression, url).catch(() => undefined);

describe.skipIf(!port || !hasTrayHost())('the desktop program when a page’s web process ends', () => {
  const suite = serverSuite(port!);

  it('loads the main page and the tray popup again, and both work', async () => {
    const app = await DesktopApp.start(suite.profile);
    const page = await app.mainPage();
    await signInByPassword(page, 'agent03');
    await waitFor(async () => (await popupState(app).catch(() => undefined))?.checked === 'away', 'the popup', 30_000);
    // Playwright's page ends with its process; the checks below use plain connections.
    await app.disconnect();

    // The main page: logged with its reason, loaded again, and its bridge answers again.
    const mainLoads = pageLoads(suite.profile, 'main', 'Finished');
    await app.crashPage(MAIN_URL);
    const mainEnd = await waitFor(() => processEnds(suite.profile, 'main')[0], 'the end of the main page logged');
    expect(mainEnd).toMatchObject({ reason: 'crashed', reload: true });
    expect(typeof mainEnd.exitCode).toBe('number');
    await waitFor(() => pageLoads(suite.profile, 'main', 'Finished') > mainLoads, 'the main page loaded again', 60_000);
    await waitFor(
      async () =>
        (await evaluate(app, `window.__NIMBREL_INTERNALS__.invoke('plugin:app|version')`, MAIN_URL)) === '0.1.47',
      'the main page’s bridge',
      60_000,
    );
    // The popup: loaded again; until then a right click is the native menu's, after it the popup's.
    await app.crashPage(POPUP_URL);
    const popupEnd = await waitFor(
      () => processEnds(suite.profile, 'tray-menu')[0],
      'the end of the popup page logged',
    );
    expect(popupEnd).toMatchObject({ reason: 'crashed', reload: true });
    await waitFor(
      async () => {
        const state = await popupState(app).catch(() => undefined);
        return state?.checked === 'away' && state.enabled > 1;
      },
      'the popup page back and signed in',
      60_000,
    );

    // Its page has reported again (it shows the signed-in state it fetched), so a right click is
    // the popup's once more.
    await openPopup(trayIcon()!.at);
    // Its page works: a status chosen there reaches the main page and comes back to the tray.
    await app.evaluateRaw(`document.querySelector('button[data-status="busy"]').click()`, POPUP_URL);
    await waitFor(async () => (await popupState(app)).checked === 'busy', 'the popup to show 忙碌');
    // The reloaded page sets the status with the server before it reports it to the tray.
    await waitFor(() => trayIcon()?.tooltip.endsWith('忙碌'), 'the busy tooltip', 30_000);

    expect(readDiagnostics(suite.profile).some((line) => line.event === 'nimbrel.page_reload_given_up')).toBe(false);
  }, 180_000);

  it('stops reloading a page that keeps ending and offers to restart the program', async () => {
    const app = await DesktopApp.start(suite.profile);
    await app.mainPage();
    await app.disconnect();
    const mainWindow = await waitFor(() => managedWindow(app.pid), 'the main window to be managed');
    // Three reloads a minute; the fourth end is left alone.
    for (let ended = 1; ended <= 4; ended++) {
      const loads = pageLoads(suite.profile, 'main', 'Finished');
      await app.crashPage(MAIN_URL);
      await waitFor(() => processEnds(suite.profile, 'main').length === ended, `end ${ended} logged`);
      if (ended < 4)
        await waitFor(() => pageLoads(suite.profile, 'main', 'Finished') > loads, `reload ${ended}`, 60_000);
    }
    expect(processEnds(suite.profile, 'main').map((end) => end.reload)).toEqual([true, true, true, false]);
    expect(readDiagnostics(suite.profile).filter((line) => line.event === 'nimbrel.page_reload_given_up')).toEqual([
      expect.objectContaining({ detail: { label: 'main', reloads: 3 } }),
    ]);
    // Qt names the untitled main window after the program too.
    const message = await waitFor(
      () => windowTitled('Velmora客服', { pid: app.pid, except: mainWindow }),
      'the restart offer',
      30_000,
    );
    // Its default answer restarts the program, which comes back with its page.
    const loads = pageLoads(suite.profile, 'main', 'Finished');
    // A key press can reach the box before the focus does: pressed again until the program ends.
    let pressed = 0;
    const answer = () => {
      if (Date.now() - pressed < 2000) return;
      try {
        activate(message);
        if (isActive(message)) {
          pressKey('Return');
          pressed = Date.now();
        }
      } catch {
        // the box went with the program
      }
    };
    try {
      await waitFor(
        () => {
          if (app.child.exitCode !== null) return true;
          answer();
          return false;
        },
        'the program to end for its restart',
        30_000,
      );
      expect(await app.exited).toEqual({ code: 0, signal: null });
      await waitFor(() => programPid(suite.profile, executablePath(), app.pid), 'the new program', 30_000);
      await waitFor(() => pageLoads(suite.profile, 'main', 'Finished') > loads, 'the new program’s page', 60_000);
    } finally {
      // The new program is no DesktopApp of the suite's: it ends here, whatever happened.
      const pid = programPid(suite.profile, executablePath(), app.pid);
      if (pid !== undefined) {
        process.kill(pid, 'SIGTERM');
        await waitFor(() => processEnded(pid), 'the new program to end', 20_000);
      }
    }
  }, 240_000);
});
