import { describe, expect, it } from 'vitest';
import { DesktopApp, readDiagnostics, useFreshProfile, waitFor } from './support/desktopApp';
import './support/pageGlobal';
import { activate, isViewable, managedWindow, wmState } from './support/x11';

const SCREENSHOTS = process.env.VELMORA_SCREENSHOT_DIR;
const INVALID = '标题栏颜色必须是 6 位十六进制色值';

const profile = useFreshProfile();

async function started() {
  const app = await DesktopApp.start(profile);
  const page = await app.mainPage();
  await page.waitForSelector('button[aria-label="关闭"]', { timeout: 30_000 });
  const window = await waitFor(() => managedWindow(app.pid), 'the main window to be managed');
  return { app, page, window };
}

describe('desktop title bar', () => {
  it('takes a title-bar colour in custom mode and refuses malformed ones', async () => {
    const { page } = await started();
    const titlebar = () =>
      page.evaluate(() => ({
        color: document.documentElement.style.getPropertyValue('--agent-titlebar-bg'),
        mode: document.documentElement.dataset.windowsTitlebar,
      }));
    const setColor = (hex: string) =>
      page.evaluate(
        (value) =>
          window.__NIMBREL_INTERNALS__!.invoke('set_titlebar_color', { hex: value }).catch((error: unknown) => error),
        hex,
      );

    expect(await setColor(' ##e6f0ff ')).toBeNull();
    await waitFor(async () => (await titlebar()).color === '#E6F0FF', 'the colour to reach the page');
    expect(await titlebar()).toEqual({ color: '#E6F0FF', mode: 'custom' });

    for (const hex of ['e6f', 'ｅ6f0ff', '']) {
      expect(await setColor(hex)).toBe(INVALID);
    }
    expect(await titlebar()).toEqual({ color: '#E6F0FF', mode: 'custom' });
    // The frameless main window takes the custom bar without a fallback.
    expect(readDiagnostics(profile).filter((line) => line.event.startsWith('titlebar.'))).toEqual([]);
  });

  it('draws four 46 px buttons on a 48 px strip that drive the real window', async () => {
    const { page, window } = await started();
    const boxes = await page.evaluate(() =>
      ['固定窗口', '最小化', '最大化', '关闭'].map((label) => {
        const box = document.querySelector(`button[aria-label="${label}"]`)!.getBoundingClientRect();
        return { label, width: box.width, height: box.height };
      }),
    );
    expect(boxes).toEqual(['固定窗口', '最小化', '最大化', '关闭'].map((label) => ({ label, width: 46, height: 48 })));
    if (SCREENSHOTS) await page.screenshot({ path: `${SCREENSHOTS}/desktop-titlebar-default.png` });

    await page.click('button[aria-label="固定窗口"]');
    await waitFor(() => wmState(window).includes('ABOVE'), 'the window to stay on top');
    await page.waitForSelector('button[aria-label="取消固定窗口"]');

    await page.click('button[aria-label="最大化"]');
    await waitFor(() => wmState(window).includes('MAXIMIZED_VERT'), 'the window to maximise');
    await page.waitForSelector('button[aria-label="还原"]');
    await page.click('button[aria-label="还原"]');
    await waitFor(() => !wmState(window).includes('MAXIMIZED_VERT'), 'the window to restore');
    await page.waitForSelector('button[aria-label="最大化"]');

    await page.click('button[aria-label="最小化"]');
    await waitFor(() => wmState(window).includes('HIDDEN'), 'the window to minimise');
    activate(window);
    await waitFor(() => !wmState(window).includes('HIDDEN'), 'the window to come back');

    await page.click('button[aria-label="关闭"]');
    await waitFor(() => !isViewable(window), 'the window to hide');
  });
});
