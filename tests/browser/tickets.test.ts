// @vitest-environment node
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient, type BuiltClient } from '../support/builtClient';

const row = (page: Page, id: string) => page.locator(`tr[data-row-key="${id}"]`);
const railBadge = (page: Page) =>
  page.locator('nav[aria-label="主导航"] button', { hasText: '工单' }).locator('sup.ant-badge-count');
const rowIds = (page: Page) =>
  page.locator('tr[data-row-key]').evaluateAll((rows) => rows.map((node) => node.getAttribute('data-row-key')));

async function openTickets(client: BuiltClient, page: Page, account: string) {
  await signIn(client, page, account, '/tickets');
  await page.locator('tr[data-row-key]').first().waitFor();
}

describe.skipIf(!builtClientPort)('tickets page', () => {
  const client = useBuiltClient();

  it('closes, follows up and assigns a ticket, the badge following', async () => {
    const page = await client.newPage();
    await openTickets(client, page, 'agent02');
    expect(await rowIds(page)).toEqual(['t-6002', 't-6003', 't-6006']);
    await expect.poll(() => railBadge(page).getAttribute('title')).toBe('3');

    await row(page, 't-6003').getByRole('button', { name: '处理' }).click();
    await row(page, 't-6003').getByRole('button', { name: '重开' }).waitFor();
    await expect.poll(() => railBadge(page).getAttribute('title')).toBe('2');

    await row(page, 't-6003').getByRole('button', { name: '详情' }).click();
    const drawer = page.locator('.ant-drawer-content');
    await drawer.getByText('状态 处理中 → 已处理').waitFor();
    await drawer.getByLabel('跟进内容').fill('已电话确认');
    await drawer.getByRole('button', { name: '添加跟进' }).click();
    await drawer.locator('.ant-timeline').getByText('已电话确认').waitFor();
    await page.locator('.ant-drawer-close').click();
    await drawer.waitFor({ state: 'hidden' });

    await row(page, 't-6002').getByRole('button', { name: '分配' }).click();
    const dialog = page.getByRole('dialog', { name: '分配工单 · 企业采购回电' });
    await dialog.getByText('林晓 · 在线').waitFor();
    await dialog.getByRole('button', { name: '确认分配' }).click();
    await row(page, 't-6002').waitFor({ state: 'detached' });
    await expect.poll(() => railBadge(page).getAttribute('title')).toBe('1');
  });

  it('without the assign and status permissions only follow-ups stay open', async () => {
    const page = await client.newPage();
    await openTickets(client, page, 'agent04');
    for (const name of ['分配', '处理']) {
      expect(await row(page, 't-6002').getByRole('button', { name }).isDisabled()).toBe(true);
    }
    await row(page, 't-6002').getByRole('button', { name: '详情' }).click();
    const followUp = page.locator('.ant-drawer-content').getByLabel('跟进内容');
    await followUp.fill('客户已回复');
    expect(await page.getByRole('button', { name: '添加跟进' }).isEnabled()).toBe(true);
  });
});
