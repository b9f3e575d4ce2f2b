import type { Locator, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { DesktopApp, waitFor } from './support/desktopApp';
import { layersAtRest } from './support/layers';
import { serverSuite, signInByPassword } from './support/serverSuite';
import { showSettingsTab } from '../support/settingsPage';
import { geometry, managedWindow, moveResize } from './support/x11';

// The program embeds the web client built against VELMORA_TEST_API_PORT; the test server runs there.
const port = process.env.VELMORA_TEST_API_PORT;
const SCREENSHOTS = process.env.VELMORA_SCREENSHOT_DIR;

const SIZES = [
  { name: 'smallest', width: 680, height: 484 },
  { name: 'full', width: 1920, height: 1080 },
] as const;
const STYLES = ['default', 'corvane'] as const;

/** Whether a click at the middle of the element would reach it (nothing, the title bar included, lies over it). */
const reachable = (locator: Locator) =>
  locator.evaluate((element) => {
    const box = element.getBoundingClientRect();
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + Math.min(box.height / 2, 10));
    return box.width > 0 && box.bottom <= window.innerHeight && (hit === element || element.contains(hit));
  });

/** The detail panel, in the page's right region or, on a narrow window, in its drawer. */
async function detailPanel(page: Page): Promise<Locator> {
  const toggle = page.locator('.detailPanelToolbarToggle');
  if ((await toggle.getAttribute('aria-label')) === '展开右侧面板') await toggle.click();
  const panel = page.locator('#workbench-detail-drawer .ant-tabs, #workbench-detail-panel .ant-tabs').first();
  await panel.waitFor({ timeout: 15_000 });
  return panel;
}

describe.skipIf(!port)('rich text in the desktop program', () => {
  const suite = serverSuite(port!);

  it('draws a picture whose address is a server path from the API, in the welcome editor and its preview', async () => {
    const { token } = await suite.control<{ token: string }>('sessions', { agentId: 'a-1001' });
    const content = '<p>欢迎光临</p><img src="/uploads/demo/filter.png" alt="滤网">';
    const saved = await fetch(`${suite.server.url}/api/ondaro/settings/welcome-messages`, {
      method: 'PUT',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
      body: JSON.stringify({
        styleId: 'style-default',
        messages: [{ id: '', messageType: 'message', content, delaySeconds: 0 }],
      }),
    });
    expect(saved.status).toBe(200);

    const app = await DesktopApp.start(suite.profile);
    const page = await app.mainPage();
    await signInByPassword(page, 'owner01');
    await showSettingsTab(page, '欢迎语');
    const loaded = (picture: Locator) =>
      picture.evaluate((image) => ({
        src: (image as HTMLImageElement).src,
        drawn: (image as HTMLImageElement).naturalWidth > 0,
      }));
    const served = { src: `${suite.server.url}/uploads/demo/filter.png`, drawn: true };
    const inEditor = page.getByRole('textbox', { name: '欢迎语内容' }).locator('img[alt="滤网"]');
    await inEditor.waitFor({ timeout: 15_000 });
    await expect.poll(() => loaded(inEditor), { timeout: 15_000 }).toEqual(served);
    if (SCREENSHOTS) await page.screenshot({ path: `${SCREENSHOTS}/desktop-welcome-picture.png` });

    await page.getByRole('button', { name: '预览' }).click();
    const inPreview = page.getByRole('dialog').locator('img[alt="滤网"]');
    await inPreview.waitFor({ timeout: 15_000 });
    await expect.poll(() => loaded(inPreview), { timeout: 15_000 }).toEqual(served);
  });
});

describe.skipIf(!port)('the detail panel in the desktop program', () => {
  const suite = serverSuite(port!);

  it('opens the recent page visits and the ticket dialog clear of the title bar, at the smallest and full size', async () => {
    const data = await suite.control<{ id: string; visitorId: string }>('visitors/arrive', { name: '桌面轨迹访客' });
    await suite.control(`conversations/${data.id}/assign`, { agentId: 'a-1002' });
    for (const page of ['/products/filter-x2', '/pricing?plan=team', `/docs/${'install-guide-'.repeat(8)}`]) {
      await suite.control(`visitors/${data.visitorId}/page-view`, { page: `https://shop.velmora.test${page}` });
    }
    const app = await DesktopApp.start(suite.profile);
    const page = await app.mainPage();
    await signInByPassword(page, 'agent02');
    const window = await waitFor(() => managedWindow(app.pid), 'the main window to be managed');

    for (const style of STYLES) {
      await page.evaluate((name) => localStorage.setItem('agent-style', name), style);
      await page.reload();
      for (const size of SIZES) {
        moveResize(window, { x: 0, y: 0, width: size.width, height: size.height });
        await waitFor(() => geometry(window).width === size.width, `the window at ${size.width} px`);
        await page.locator(`.sidePanel [data-list-key="visitor:${data.visitorId}"]`).click();
        const panel = await detailPanel(page);
        await panel.getByRole('tab', { name: '用户信息' }).click();

        const fold = panel.locator('[role="button"][data-copyable-control="true"][aria-expanded]');
        expect(await fold.getByLabel('展开页面访问轨迹').count()).toBe(1);
        await fold.scrollIntoViewIfNeeded();
        await fold.click();
        const visits = panel.getByLabel('最近10条页面访问轨迹');
        await visits.waitFor({ timeout: 15_000 });
        expect(await visits.textContent()).toContain('Velmora · /pricingshop.velmora.test/pricing');
        await visits.scrollIntoViewIfNeeded();
        await layersAtRest(page);
        expect(await reachable(visits.locator('.ant-timeline-item').first()), `${style} ${size.name} visits`).toBe(
          true,
        );
        if (SCREENSHOTS)
          await page.screenshot({ path: `${SCREENSHOTS}/desktop-page-visits-${style}-${size.name}.png` });
        await fold.click();

        await panel.getByRole('tab', { name: '工单' }).click();
        await panel.getByRole('button', { name: '创建工单' }).click();
        const dialog = page.getByRole('dialog', { name: '创建工单' });
        const editor = dialog.getByRole('textbox', { name: '工单内容' });
        await editor.waitFor({ timeout: 15_000 });
        await layersAtRest(page);
        for (const control of [dialog.getByRole('button', { name: '加粗' }), editor]) {
          // At the smallest window the dialog is taller than the window and scrolls to its controls.
          await control.scrollIntoViewIfNeeded();
          expect(await reachable(control), `${style} ${size.name} ticket dialog`).toBe(true);
        }
        if (SCREENSHOTS)
          await page.screenshot({ path: `${SCREENSHOTS}/desktop-ticket-dialog-${style}-${size.name}.png` });
        await dialog.getByRole('button', { name: '取消' }).click();
        await dialog.waitFor({ state: 'hidden', timeout: 15_000 });
        const drawerClose = page
          .locator('#workbench-detail-drawer')
          .locator('xpath=ancestor::*[contains(@class,"ant-drawer")][1]');
        if (await drawerClose.count()) await page.keyboard.press('Escape');
      }
    }
  });
});
