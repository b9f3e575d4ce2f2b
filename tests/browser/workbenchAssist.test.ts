// @vitest-environment node
import { readFile } from 'node:fs/promises';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient, type BuiltClient } from '../support/builtClient';

const editor = (page: Page) => page.getByRole('textbox', { name: '消息输入框' });
const detailPanel = (page: Page) => page.locator('#workbench-detail-panel');
const toast = (page: Page, text: string) => page.locator('.ant-message-notice', { hasText: text });

/** Signs in and opens the conversation of the visitor; waits until its composer takes input. */
async function openVisitor(client: BuiltClient, page: Page, account: string, visitorId: string) {
  await signIn(client, page, account, '/workbench');
  await page.locator(`.sidePanel [data-list-key="visitor:${visitorId}"]`).click();
  await expect.poll(() => editor(page).getAttribute('aria-disabled')).toBe('false');
}

describe.skipIf(!builtClientPort)('workbench assist tab and image menu', () => {
  const client = useBuiltClient();

  it('puts a team quick reply chosen in 快捷工具 into the composer', async () => {
    const page = await client.newPage();
    await openVisitor(client, page, 'agent02', 'v-3008');
    await detailPanel(page).getByRole('tab', { name: '快捷工具' }).click();
    await detailPanel(page).locator('.ant-collapse-header', { hasText: '问候' }).click();
    await detailPanel(page).getByRole('button', { name: '稍等' }).click();
    await expect.poll(() => editor(page).textContent()).toContain('请稍等，我马上为您查询。');
  });

  it('copies an image message to the clipboard and saves it as a download', async () => {
    const page = await client.newPage();
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: client.url });
    // Tall enough for the whole conversation: a scroll would close the menu.
    await page.setViewportSize({ width: 1440, height: 1200 });
    await openVisitor(client, page, 'owner01', 'v-3001');
    const image = page.locator('.bubble .imageBubble');
    await image.waitFor();

    await image.click({ button: 'right' });
    await page.locator('.messageContextMenuPopup').getByText('复制图片').click();
    await toast(page, '图片已复制').waitFor();
    const copied = await page.evaluate(async () => {
      const [item] = await navigator.clipboard.read();
      const blob = await item!.getType('image/png');
      return [...new Uint8Array(await blob.slice(0, 8).arrayBuffer())];
    });
    expect(copied).toEqual([137, 80, 78, 71, 13, 10, 26, 10]);

    // Without a save-file picker the browser downloads the image under its real type.
    await page.evaluate(() => Object.defineProperty(window, 'showSaveFilePicker', { value: undefined }));
    await image.click({ button: 'right' });
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.locator('.messageContextMenuPopup').getByText('另存为').click(),
    ]);
    expect(download.suggestedFilename()).toBe('filter.png');
    expect([...(await readFile(await download.path())).subarray(0, 8)]).toEqual(copied);
    await toast(page, '已发起图片下载，请查看浏览器下载列表').waitFor();
  });
});
