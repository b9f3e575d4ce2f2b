// @vitest-environment node
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient, type BuiltClient } from '../support/builtClient';

const systemEntry = (page: Page) => page.locator('.sidePanel [data-list-key="system:system:messages"]');

async function openWorkbench(client: BuiltClient, page: Page) {
  await signIn(client, page, 'agent02', '/workbench');
  await systemEntry(page).waitFor();
}

describe.skipIf(!builtClientPort)('system inbox in the workbench', () => {
  const client = useBuiltClient();

  it('shows the messages newest first, marks them read, and stays hidden until a new one arrives', async () => {
    const page = await client.newPage();
    await openWorkbench(client, page);
    await expect.poll(() => systemEntry(page).locator('.ant-badge-count').textContent()).toBe('3');
    await systemEntry(page).click();
    const titles = page.locator('.systemThreadItem strong');
    await expect.poll(() => titles.allTextContents()).toEqual(['系统升级通知', '新功能：快捷回复导入', '账单提醒']);
    await expect.poll(() => systemEntry(page).locator('.ant-badge-count').count()).toBe(0);
    expect(await page.evaluate(() => window.location.hash)).toContain('systemInbox=system%3Amessages');

    await page.getByRole('button', { name: '隐藏系统消息' }).click();
    await systemEntry(page).waitFor({ state: 'detached' });
    expect(await page.evaluate(() => window.location.hash)).not.toContain('systemInbox');
    await page.reload();
    await page.locator('.sidePanel .convItem').first().waitFor();
    expect(await systemEntry(page).count()).toBe(0);

    await client.control('system-messages', { title: '新公告', content: '<p>今晚升级</p>' });
    await page.reload();
    await systemEntry(page).waitFor();
    await expect.poll(() => systemEntry(page).textContent()).toContain('今晚升级');
  });
});
