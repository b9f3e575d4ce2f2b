// @vitest-environment node
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient } from '../support/builtClient';

const card = (page: Page, id: string) => page.locator(`[data-message-id="${id}"]`);
const railBadge = (page: Page, label: string) =>
  page.locator('nav[aria-label="主导航"] button', { hasText: label }).locator('sup.ant-badge-count');
const cards = (page: Page) => page.locator('[data-message-id]');

describe.skipIf(!builtClientPort)('offline messages page', () => {
  const client = useBuiltClient();

  it('processes a message, shows a new one first and turns it into a ticket, the badges following', async () => {
    const page = await client.newPage();
    await signIn(client, page, 'agent02', '/messages');
    await card(page, 'om-5005').waitFor();
    // The agent's own and the unowned messages; colleagues' ones stay out.
    expect(await cards(page).evaluateAll((nodes) => nodes.map((node) => node.getAttribute('data-message-id')))).toEqual(
      ['om-5001', 'om-5002', 'om-5005'],
    );
    await expect.poll(() => railBadge(page, '留言').getAttribute('title')).toBe('3');

    await card(page, 'om-5005').getByRole('button', { name: '处理' }).click();
    await card(page, 'om-5005').getByRole('button', { name: '已处理' }).waitFor();
    await expect.poll(() => railBadge(page, '留言').getAttribute('title')).toBe('2');

    const left = await client.control<{ id: string }>('offline-messages', {
      name: '访客乙',
      phone: '13900000009',
      content: '想订购五十台',
    });
    await card(page, left.id).waitFor();
    expect(await cards(page).first().getAttribute('data-message-id')).toBe(left.id);
    await expect.poll(() => railBadge(page, '留言').getAttribute('title')).toBe('3');
    const tickets = await railBadge(page, '工单').getAttribute('title');

    await card(page, left.id).getByRole('button', { name: '工单' }).click();
    const dialog = page.getByRole('dialog', { name: '创建工单 · 访客乙' });
    expect(await dialog.getByLabel('工单标题').inputValue()).toBe('访客乙 留言跟进');
    await dialog.locator('.ant-select-selection-item', { hasText: '周宁 · 自己' }).waitFor();
    await dialog.getByRole('button', { name: '创建' }).click();
    await dialog.waitFor({ state: 'detached' });
    await expect.poll(() => railBadge(page, '工单').getAttribute('title')).toBe(String(Number(tickets) + 1));
  });
});
