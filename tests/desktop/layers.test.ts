import type { Locator, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { DesktopApp, waitFor } from './support/desktopApp';
import { layersAtRest } from './support/layers';
import { serverSuite, signInByPassword } from './support/serverSuite';
import { geometry, managedWindow, moveResize } from './support/x11';

// The program embeds the web client built against VELMORA_TEST_API_PORT; the test server runs there.
const port = process.env.VELMORA_TEST_API_PORT;
const SCREENSHOTS = process.env.VELMORA_SCREENSHOT_DIR;

// The smallest window and the one the program opens with.
const SIZES = [
  { width: 680, height: 484 },
  { width: 1440, height: 820 },
];

/**
 * The header controls of the open layer that a click at their centre or near their edges does
 * not reach (the title bar's strip lies above every layer of the page).
 */
async function coveredControls(layer: Locator, controls = 'button, .ant-tag, a'): Promise<string[]> {
  await layer.waitFor({ timeout: 15_000 });
  await layersAtRest(layer.page());
  return layer.evaluate((element, selector) => {
    const covered: string[] = [];
    for (const control of element.querySelectorAll(selector)) {
      const box = control.getBoundingClientRect();
      if (box.width === 0 || box.height === 0) continue;
      // The centre and the middle of each edge, a little inside (rounded corners take no clicks).
      const [midX, midY] = [box.left + box.width / 2, box.top + box.height / 2];
      const points: Array<[number, number]> = [
        [midX, midY],
        [midX, box.top + 3],
        [midX, box.bottom - 3],
        [box.left + 3, midY],
        [box.right - 3, midY],
      ];
      for (const [x, y] of points) {
        const hit = document.elementFromPoint(x, y);
        if (!hit || !control.contains(hit)) {
          const name = control.getAttribute('aria-label') || control.textContent?.trim() || control.className;
          covered.push(
            `${name} at ${Math.round(x)},${Math.round(y)}: ${hit?.getAttribute('aria-label') ?? hit?.tagName}`,
          );
          break;
        }
      }
    }
    return covered;
  }, controls);
}

const drawerHeader = (page: Page, title: string | RegExp) =>
  page.locator('.ant-drawer-open .ant-drawer-header').filter({ hasText: title }).last();

async function closeLayers(page: Page) {
  for (let round = 0; round < 3; round += 1) {
    if ((await page.locator('.ant-drawer-open, .ant-modal-wrap:visible').count()) === 0) return;
    await page.keyboard.press('Escape');
    await layersAtRest(page);
  }
}

describe.skipIf(!port)('layers of the page under the title bar', () => {
  const suite = serverSuite(port!);

  it("keeps every drawer's and dialog's header controls clickable at the smallest and the usual window", async () => {
    const app = await DesktopApp.start(suite.profile);
    const page = await app.mainPage();
    await signInByPassword(page, 'owner01');
    const mainWindow = await waitFor(() => managedWindow(app.pid), 'the main window to be managed');
    const covered: string[] = [];
    const check = async (name: string, layer: Locator, size: string, controls?: string) => {
      for (const entry of await coveredControls(layer, controls)) covered.push(`${size} ${name}: ${entry}`);
      if (SCREENSHOTS) await page.screenshot({ path: `${SCREENSHOTS}/desktop-layer-${name}-${size}.png` });
      await closeLayers(page);
    };

    for (const size of SIZES) {
      moveResize(mainWindow, { x: 0, y: 0, ...size });
      await waitFor(() => geometry(mainWindow).width === size.width, 'the resize');
      await page.waitForFunction((width) => window.innerWidth === width, size.width, { timeout: 15_000 });
      const at = `${size.width}x${size.height}`;

      await page.evaluate(() => (window.location.hash = '#/visitors'));
      await page.getByText('详情', { exact: true }).first().click({ timeout: 15_000 });
      await check('visitor', drawerHeader(page, '访客详情'), at);

      await page.evaluate(() => (window.location.hash = '#/workbench'));
      await page.locator('.sidePanel .convItem[data-list-key^="visitor:"]').first().click({ timeout: 15_000 });
      await page.getByRole('button', { name: '聊天记录' }).click({ timeout: 15_000 });
      await check('history', drawerHeader(page, '聊天记录'), at);

      await page.evaluate(() => (window.location.hash = '#/tickets'));
      await page.getByText('详情', { exact: true }).first().click({ timeout: 15_000 });
      await check('ticket', page.locator('.ant-drawer-open .ant-drawer-header').last(), at);

      await page.evaluate(() => (window.location.hash = '#/customers'));
      await page.getByText('详情', { exact: true }).first().click({ timeout: 15_000 });
      const dialog = page.locator('.ant-modal-wrap:visible .ant-modal-content').last();
      for (const entry of await coveredControls(dialog, '.ant-modal-close')) covered.push(`${at} customer: ${entry}`);
      // The customer's chat history opens over the dialog.
      await dialog.getByRole('button', { name: '聊天记录' }).first().click({ timeout: 15_000 });
      await check('customer-history', drawerHeader(page, '聊天记录'), at);
    }
    expect(covered).toEqual([]);
  }, 180_000);
});
