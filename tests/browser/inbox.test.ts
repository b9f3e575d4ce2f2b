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

  it('scrolls a full page of messages between its header and its pager, with room around the texts', async () => {
    for (let index = 1; index <= 30; index += 1) {
      await client.control('system-messages', { title: `公告 ${index}`, content: `<p>第 ${index} 条公告的内容</p>` });
    }
    const page = await client.newPage();
    await page.setViewportSize({ width: 1440, height: 820 });
    await openWorkbench(client, page);
    await systemEntry(page).click();
    const pager = page.locator('.systemThreadPager');
    await expect.poll(() => pager.textContent(), { timeout: 15_000 }).toContain('1-30 / 更多');
    const pagerBottom = await pager.evaluate((element) => element.getBoundingClientRect().bottom);
    expect(pagerBottom).toBeLessThanOrEqual(820);

    const body = page.locator('.systemThreadBody');
    const padding = await body.evaluate((element) => getComputedStyle(element).paddingLeft);
    expect(parseFloat(padding)).toBeGreaterThan(0);
    const scroller = () =>
      body.evaluate((element) => {
        const box = element.parentElement!.parentElement!;
        return { top: box.scrollTop, room: box.scrollHeight - box.clientHeight };
      });
    expect((await scroller()).room).toBeGreaterThan(0);
    const first = (await body.locator('.systemThreadItem').first().boundingBox())!;
    await page.mouse.move(first.x + first.width / 2, first.y + first.height / 2);
    await page.mouse.wheel(0, 600);
    await expect.poll(async () => (await scroller()).top, { timeout: 15_000 }).toBeGreaterThan(0);
  });
});
