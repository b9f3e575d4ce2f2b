// @vitest-environment node
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient, type BuiltClient } from '../support/builtClient';

const AGENT = 'a-1002';

const listKeys = (page: Page) =>
  page
    .locator('.sidePanel [data-list-key^="visitor:"], .sidePanel [data-list-key^="conversation:"]')
    .evaluateAll((rows) => rows.map((row) => row.getAttribute('data-list-key') ?? ''));
const tab = (page: Page, label: string) =>
  page.locator('.agent-filter-segmented .ant-segmented-item', { hasText: label });
const row = (page: Page, key: string) => page.locator(`.sidePanel [data-list-key="${key}"]`);

async function openWorkbench(client: BuiltClient, page: Page) {
  await signIn(client, page, 'agent02', '/workbench');
  await page.locator('.sidePanel .convItem').first().waitFor();
}

/** A REST call of another agent, from its own client. */
async function asColleague(client: BuiltClient, agentId: string, path: string, body: unknown = {}) {
  const { token } = await client.control<{ token: string }>('sessions', { agentId });
  const response = await fetch(`${client.url}/api/ondaro${path}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: JSON.stringify(body),
  });
  expect(response.status).toBe(200);
}

describe.skipIf(!builtClientPort)('workbench', () => {
  const client = useBuiltClient();

  it('shows the tab badges ("99+" above 99) and one row per visitor in 聊天, one per conversation in 排队', async () => {
    await client.control('realtime/capabilities', { capabilities: [] });
    await client.control('overrides', {
      path: '/api/ondaro/workbench/bootstrap',
      envelope: {
        ok: true,
        data: {
          stats: { visitors: 7, bots: 0, queue: 3, activeConv: 1, onlineAgents: 3, totalAgents: 6 },
          badges: { menu: { workbench: 120 } },
          presence: [],
        },
      },
    });
    const page = await client.newPage();
    await openWorkbench(client, page);
    await expect.poll(() => tab(page, '聊天').textContent()).toBe('聊天99+');
    expect(await tab(page, '排队').textContent()).toBe('排队3');
    expect(await tab(page, '最近').textContent()).toBe('最近');
    const mine = await listKeys(page);
    expect(mine.length).toBeGreaterThan(0);
    expect(new Set(mine).size).toBe(mine.length);
    await tab(page, '排队').click();
    await expect.poll(() => page.evaluate(() => window.location.hash)).toContain('tab=queue');
    await expect.poll(async () => (await listKeys(page)).every((key) => key.startsWith('conversation:'))).toBe(true);
  });

  it('folds the offline rows: the 离线 header names their group, which it hides and shows again', async () => {
    const page = await client.newPage();
    await openWorkbench(client, page);
    const header = page.locator('.offlineGroupHeader');
    await header.waitFor({ timeout: 15_000 });
    const group = page.locator(`[id="${await header.getAttribute('aria-controls')}"]`);
    expect(await group.getAttribute('role')).toBe('group');
    expect(await group.locator('.convItem').count()).toBeGreaterThan(0);
    expect(await header.getAttribute('aria-expanded')).toBe('true');
    await header.click();
    await expect.poll(() => header.getAttribute('aria-label'), { timeout: 15_000 }).toBe('展开离线会话');
    expect(await group.isHidden()).toBe(true);
    await header.click();
    await group.locator('.convItem').first().waitFor({ timeout: 15_000 });
    // Only its rows take the pointer: the rows above the group stay clickable.
    const first = page.locator('.sidePanel .convItem').first();
    await first.click({ timeout: 15_000 });
  });

  it('keeps a pin across a reload', async () => {
    const page = await client.newPage();
    await openWorkbench(client, page);
    const keys = await listKeys(page);
    const last = keys.at(-1)!;
    await row(page, last).click({ button: 'right' });
    await page.getByRole('menuitem', { name: '置顶' }).click();
    await row(page, last).locator('.anticon-pushpin').waitFor();
    await page.reload();
    await row(page, last).locator('.anticon-pushpin').waitFor();
    await row(page, last).click({ button: 'right' });
    await page.getByRole('menuitem', { name: '取消置顶' }).waitFor();
  });

  it('flags and renames a visitor from the row menu, and the server keeps the flag', async () => {
    const page = await client.newPage();
    await openWorkbench(client, page);
    const key = (await listKeys(page))[0]!;
    await row(page, key).click({ button: 'right' });
    await page.getByRole('button', { name: '红色旗子' }).click();
    await row(page, key).getByRole('img', { name: '红色旗子' }).waitFor();
    await page.keyboard.press('Escape');
    await row(page, key).click({ button: 'right' });
    await page.getByRole('menuitem', { name: '修改用户名称' }).click();
    const dialog = page.getByRole('dialog', { name: '修改用户名称' });
    await dialog.getByPlaceholder('请输入用户名称').fill('老客户王先生');
    await dialog.getByRole('button', { name: '保存' }).click();
    await dialog.waitFor({ state: 'hidden' });
    await expect.poll(() => row(page, key).locator('.copyableText').first().textContent()).toContain('老客户王先生');
    await page.reload();
    await row(page, key).getByRole('img', { name: '红色旗子' }).waitFor();
  });

  it('moves a row when a colleague claims a queued visitor and transfers it here', async () => {
    const page = await client.newPage();
    await openWorkbench(client, page);
    const arrived = await client.control<{ id: string; visitorId: string }>('visitors/arrive', { name: '新访客甲' });
    await tab(page, '排队').click();
    await row(page, `conversation:${arrived.id}`).waitFor();
    await asColleague(client, 'a-1003', `/conversations/${arrived.id}/claim`);
    await row(page, `conversation:${arrived.id}`).waitFor({ state: 'detached' });
    await asColleague(client, 'a-1003', `/conversations/${arrived.id}/transfer`, { toAgentId: AGENT });
    await tab(page, '聊天').click();
    await row(page, `visitor:${arrived.visitorId}`).waitFor();
  });

  const separator = (page: Page, name: string) => page.getByRole('separator', { name });
  const valueOf = async (page: Page, name: string) => Number(await separator(page, name).getAttribute('aria-valuenow'));

  it('resizes the list by drag and by keyboard, and keeps the width after a reload', async () => {
    const page = await client.newPage();
    await openWorkbench(client, page);
    const handle = separator(page, '调整聊天列表宽度');
    const start = await valueOf(page, '调整聊天列表宽度');
    const box = (await handle.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2 + 40, box.y + box.height / 2, { steps: 4 });
    await page.mouse.up();
    await expect.poll(() => valueOf(page, '调整聊天列表宽度')).toBe(start + 40);
    await handle.focus();
    await page.keyboard.press('ArrowLeft');
    const keyed = await valueOf(page, '调整聊天列表宽度');
    expect(keyed).toBeLessThan(start + 40);
    await page.keyboard.press('Home');
    const min = Number(await handle.getAttribute('aria-valuemin'));
    await expect.poll(() => valueOf(page, '调整聊天列表宽度')).toBe(min);
    const listWidth = await page.locator('.sidePanel').evaluate((element) => element.getBoundingClientRect().width);
    expect(Math.round(listWidth)).toBe(min);
    await page.reload();
    await page.locator('.sidePanel .convItem').first().waitFor();
    await expect.poll(() => valueOf(page, '调整聊天列表宽度')).toBe(min);
  });

  it('puts the detail panel into a drawer on a narrow window', async () => {
    const page = await client.newPage();
    await page.setViewportSize({ width: 900, height: 700 });
    await openWorkbench(client, page);
    expect(await separator(page, '调整右侧面板宽度').count()).toBe(0);
    await page.getByRole('button', { name: '展开右侧面板' }).click();
    await page.locator('.ant-drawer-open #workbench-detail-drawer').waitFor();
    await page.setViewportSize({ width: 1440, height: 900 });
    await page.locator('#workbench-detail-panel').waitFor({ state: 'attached' });
    expect(await page.locator('#workbench-detail-drawer').count()).toBe(0);
  });
});
