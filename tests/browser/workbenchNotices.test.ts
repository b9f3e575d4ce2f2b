// @vitest-environment node
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { conversationOfAgent02 } from '../support/agentConversations';
import { builtClientPort, signIn, useBuiltClient, type BuiltClient } from '../support/builtClient';
import { noticeOpenings, PAGE_PROBES, soundsPlayed } from '../support/noticeProbes';

const row = (page: Page, visitorId: string) => page.locator(`.sidePanel [data-list-key="visitor:${visitorId}"]`);

async function openWorkbench(client: BuiltClient, path: string) {
  const page = await client.newPage();
  await page.addInitScript(PAGE_PROBES);
  await signIn(client, page, 'agent02', path);
  await expect.poll(() => page.locator('.topFigureConnection').textContent(), { timeout: 15_000 }).toMatch(/^已连接/);
  await page.locator('.sidePanel .convItem').first().waitFor({ timeout: 15_000 });
  await page.bringToFront();
  // A gesture lets the page's audio start.
  await page.mouse.click(700, 450);
  return page;
}

async function chooseStatus(page: Page, label: string, status: string) {
  await page.getByRole('button', { name: /^客服账号：/ }).click();
  await page.getByRole('menuitem', { name: label, exact: true }).click();
  await expect
    .poll(async () => JSON.parse((await page.evaluate(() => localStorage.getItem('agent-profile')))!).status, {
      timeout: 15_000,
    })
    .toBe(status);
}

describe.skipIf(!builtClientPort)('workbench notices', () => {
  const client = useBuiltClient();

  it('raises no notice and no sound while the agent is offline, and raises them again once online', async () => {
    const open = await conversationOfAgent02(client, '已打开的访客');
    const other = await conversationOfAgent02(client, '另一位访客');
    const page = await openWorkbench(client, `/workbench?tab=mine&conversationId=${open.id}`);
    await chooseStatus(page, '离线', 'offline');
    await client.control(`conversations/${other.id}/visitor-message`, { content: '离线时发来的消息' });
    await expect
      .poll(() => row(page, other.visitorId).textContent(), { timeout: 15_000 })
      .toContain('离线时发来的消息');
    await chooseStatus(page, '在线', 'online');
    await client.control(`conversations/${other.id}/visitor-message`, { content: '上线后发来的消息' });
    await expect
      .poll(() => noticeOpenings(page), { timeout: 15_000 })
      .toEqual([expect.stringContaining('上线后发来的消息')]);
    await expect.poll(() => soundsPlayed(page), { timeout: 15_000 }).toBe(1);
  });
});
