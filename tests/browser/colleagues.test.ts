// @vitest-environment node
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient } from '../support/builtClient';

const shownIds = (page: Page) =>
  page.locator('.colleagueCard').evaluateAll((cards) => cards.map((card) => card.getAttribute('data-agent-id') ?? ''));
const filter = (page: Page, label: string) =>
  page.locator('.agent-filter-segmented .ant-segmented-item', { hasText: label }).click();

describe.skipIf(!builtClientPort)('colleagues and monitor', () => {
  const client = useBuiltClient();

  it('colleagues: filters by status and searches names and teams, never showing the signed-in agent', async () => {
    const page = await client.newPage();
    await signIn(client, page, 'agent02', '/agents');
    await expect.poll(() => shownIds(page)).toEqual(['a-1001', 'a-1003', 'a-1004', 'a-1005', 'a-1006']);

    // The away colleague (a-1003) shows only under 全部.
    await filter(page, '离线');
    await expect.poll(() => shownIds(page)).toEqual(['a-1004', 'a-1005', 'a-1006']);
    await page.getByPlaceholder('搜索客服昵称').fill('售后');
    await expect.poll(() => shownIds(page)).toEqual(['a-1004', 'a-1006']);
    await filter(page, '全部');
    await expect.poll(() => shownIds(page)).toEqual(['a-1003', 'a-1004', 'a-1006']);

    // A colleague going online leaves the 离线 list as the presence frame arrives.
    await filter(page, '离线');
    const { token } = await client.control<{ token: string }>('sessions', { agentId: 'a-1004' });
    const response = await fetch(`${client.url}/api/ondaro/agents/a-1004/status`, {
      method: 'PATCH',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
      body: JSON.stringify({ status: 'online', deviceId: 'desktop-a1004' }),
    });
    expect(response.status).toBe(200);
    await expect.poll(() => shownIds(page)).toEqual(['a-1006']);

    await page.getByPlaceholder('搜索客服昵称').fill('无此人');
    await page.getByText('暂无匹配客服').waitFor();
  });

  it('monitor: follows the queue as visitors arrive, from the server\'s "stats.update"', async () => {
    const page = await client.newPage();
    await signIn(client, page, 'agent02', '/monitor');
    const queueCard = page.locator('.metricCard', { hasText: '排队中' }).locator('.ant-statistic-content-value');
    await page.getByText('实时连接', { exact: true }).waitFor();
    // The figures the page holds once a refresh it asked for has answered, not the empty ones of
    // a first load still on its way.
    const refresh = page.getByRole('button', { name: '刷新' });
    await refresh.click();
    await expect.poll(() => refresh.getAttribute('class')).not.toContain('ant-btn-loading');
    const before = Number(await queueCard.textContent());
    await client.control('visitors/arrive', { name: '监控访客' });
    await expect.poll(async () => Number(await queueCard.textContent())).toBe(before + 1);
    await expect
      .poll(() => page.locator('[data-alert="queue"]').textContent())
      .toContain(`当前 ${before + 1} 个会话待接入`);
  });
});
