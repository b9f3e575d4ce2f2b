// @vitest-environment node
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient, type BuiltClient } from '../support/builtClient';

interface RequestRecord {
  method: string;
  path: string;
  query: Record<string, string>;
}

const rows = (page: Page) => page.locator('.ant-table-tbody .ant-table-row');
const customerRow = (page: Page, name: string) => rows(page).filter({ hasText: name });
const drawer = (page: Page) => page.locator('.ant-drawer-content');

async function openCustomers(client: BuiltClient, page: Page) {
  await signIn(client, page, 'owner01', '/customers');
  await rows(page).first().waitFor();
}

async function requestsTo(client: BuiltClient, path: string): Promise<RequestRecord[]> {
  const seen = await client.control<RequestRecord[]>('requests', undefined, 'GET');
  return seen.filter((request) => request.path === path);
}

describe.skipIf(!builtClientPort)('customers', () => {
  const client = useBuiltClient();

  it('searches once typing stops and pages through the server pages', async () => {
    const page = await client.newPage();
    await openCustomers(client, page);
    await expect.poll(() => rows(page).count()).toBe(10);
    expect(await page.getByText('共 12 个客户').count()).toBe(1);

    await client.control('requests', undefined, 'DELETE');
    await page
      .getByPlaceholder('搜索客户 / 平台 / 搜索词 / 联系方式 / 标签')
      .pressSequentially(' 张伟 ', { delay: 40 });
    await expect.poll(() => rows(page).count()).toBe(1);
    const searches = await requestsTo(client, '/api/ondaro/customers');
    expect(searches.map((request) => request.query)).toEqual([{ limit: '10', offset: '0', q: '张伟' }]);

    await page.getByPlaceholder('搜索客户 / 平台 / 搜索词 / 联系方式 / 标签').fill('');
    await expect.poll(() => rows(page).count()).toBe(10);
    await page.locator('.ant-pagination-item-2').click();
    await expect.poll(() => rows(page).count()).toBe(2);
    const last = (await requestsTo(client, '/api/ondaro/customers')).at(-1);
    expect(last?.query).toEqual({ limit: '10', offset: '10' });
  });

  it('opens the detail with the visitor profile and service history, and goes on to the conversation', async () => {
    // The history then goes over REST, where the requests can be read.
    await client.control('realtime/capabilities', { capabilities: [] });
    const page = await client.newPage();
    await openCustomers(client, page);
    await customerRow(page, '张伟').getByRole('button', { name: '详情' }).click();
    const modal = page.locator('.ant-modal-content');
    await expect.poll(() => modal.locator('.ant-modal-title').textContent()).toBe('客户 · 张伟');
    await modal.locator('[data-service-entry="c-2001"]').waitFor();
    expect(await modal.getByText('城市').count()).toBe(1);
    const histories = await requestsTo(client, '/api/ondaro/conversations');
    expect(histories.at(-1)?.query).toMatchObject({ visitorId: 'v-3001', limit: '10', offset: '0', withTotal: 'true' });

    await modal.getByRole('button', { name: '进入会话发送' }).click();
    await expect.poll(() => page.evaluate(() => window.location.hash)).toContain('conversationId=c-2001');
  });

  it('reads the chat history 25 batches of 100 at most, filters it and keeps the shown filter when a load fails', async () => {
    await client.control('conversations/c-2001/older-messages', { count: 2600, keywordEvery: 50 });
    const page = await client.newPage();
    await openCustomers(client, page);
    await customerRow(page, '张伟').getByRole('button', { name: '详情' }).click();
    const entry = page.locator('[data-service-entry="c-2001"]');
    await client.control('requests', undefined, 'DELETE');
    await entry.getByRole('button', { name: '聊天记录' }).click();

    // 25 requests one after another, then 2,500 messages to read: far more than a poll's usual wait
    // on a busy machine.
    await expect.poll(() => drawer(page).getByText('共 2500 条').count(), { timeout: 60_000 }).toBe(1);
    const batches = await requestsTo(client, '/api/ondaro/messages');
    expect(batches.map((request) => Number(request.query.offset))).toEqual(
      Array.from({ length: 25 }, (_, index) => index * 100),
    );
    expect(await drawer(page).locator('[data-history-message]').count()).toBe(10);

    await drawer(page).getByPlaceholder('搜索聊天内容、语音、文件名、链接').fill('发票');
    await drawer(page).getByRole('button', { name: '搜索' }).click();
    // 2,500 read: the 9 seeded messages and older ones 1 to 2,491, every 50th of those marked.
    await expect.poll(() => drawer(page).getByText('共 49 条').count()).toBe(1);
    expect(await drawer(page).locator('mark.historyMatch').first().textContent()).toBe('发票');

    await client.control('overrides', {
      path: '/api/ondaro/messages',
      envelope: { ok: false, message: '消息服务暂不可用' },
    });
    await drawer(page).locator('.agent-filter-segmented .ant-segmented-item', { hasText: '图片' }).click();
    await page.getByText('消息服务暂不可用').waitFor();
    const selected = drawer(page).locator('.agent-filter-segmented input:checked').locator('xpath=..');
    await expect.poll(() => selected.textContent()).toBe('全部');
    expect(await drawer(page).getByText('共 49 条').count()).toBe(1);
    // Two full readings of the history (50 requests) and a failed one, on top of the sign-in.
  }, 120000);
});
