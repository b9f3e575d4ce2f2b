// @vitest-environment node
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient, type BuiltClient } from '../support/builtClient';

const OVERVIEW = '/api/ondaro/reports/overview';

const strip = (page: Page) => page.locator('.summaryStrip');
const preset = (page: Page, label: string) =>
  page.locator('.agent-filter-segmented .ant-segmented-item', { hasText: label });

async function overviewQueries(client: BuiltClient) {
  const requests = await client.control<{ path: string; query: Record<string, string> }[]>('requests', {}, 'GET');
  return requests.filter((request) => request.path === OVERVIEW).map((request) => request.query);
}

async function openReports(client: BuiltClient) {
  const page = await client.newPage();
  await signIn(client, page, 'agent02', '/reports');
  await expect.poll(() => strip(page).textContent()).toContain('当前统计范围：今日');
  return page;
}

describe.skipIf(!builtClientPort)('reports', () => {
  const client = useBuiltClient();

  it('asks once per range: presets, a custom span of dates, and a preset again', async () => {
    const page = await openReports(client);
    await page.locator('.ant-card-loading').first().waitFor({ state: 'detached' });
    expect(await overviewQueries(client)).toEqual([{ range: 'today' }]);

    await preset(page, '本周').click();
    await expect.poll(() => strip(page).textContent()).toContain('当前统计范围：本周');

    const picker = page.locator('.ant-picker-range');
    await picker.locator('input').first().click();
    await picker.locator('input').first().fill('2024-05-01');
    await page.keyboard.press('Enter');
    await picker.locator('input').last().fill('2024-05-07');
    await page.keyboard.press('Enter');
    await expect.poll(() => strip(page).textContent()).toContain('当前统计范围：2024-05-01 至 2024-05-07');

    // 本周 is still the shown preset; another one ends the custom span although the picker keeps its dates.
    await preset(page, '本月').click();
    await expect.poll(() => strip(page).textContent()).toContain('当前统计范围：本月');
    // The strip names the range as soon as it is chosen; its request may reach the server later.
    await expect
      .poll(() => overviewQueries(client))
      .toEqual([
        { range: 'today' },
        { range: 'week' },
        { range: 'custom', startAt: '2024-05-01', endAt: '2024-05-07' },
        { range: 'month' },
      ]);
  });

  it('keeps the figures of the current range when the answer for an older one comes late', async () => {
    const page = await openReports(client);
    // The answer for 本周 is held until the one for 本月 is in, however slowly the clicks land.
    let releaseWeek = () => {};
    const weekHeld = new Promise<void>((release) => (releaseWeek = release));
    await page.route(
      (url) => url.pathname === OVERVIEW && url.searchParams.get('range') === 'week',
      async (route) => {
        await weekHeld;
        await route.fulfill({ json: { ok: true, data: { messagesToday: 777 } } });
      },
    );
    const monthAnswered = page.waitForResponse((response) => response.url().includes('range=month'));
    const weekAnswered = page.waitForResponse((response) => response.url().includes('range=week'));
    const weekAsked = page.waitForRequest((request) => request.url().includes('range=week'));
    await preset(page, '本周').click();
    await weekAsked;
    await preset(page, '本月').click();
    await (await monthAnswered).finished();
    await page.locator('.ant-card-loading').first().waitFor({ state: 'detached' });
    releaseWeek();
    await (await weekAnswered).finished();
    // The page has had the late answer's body: a frame after it, the figures are still the month's.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 50))));
    expect(await strip(page).textContent()).toContain('当前统计范围：本月');
    expect(await strip(page).textContent()).not.toContain('777');
  });
});
