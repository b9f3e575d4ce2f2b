// @vitest-environment node
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient, type BuiltClient } from '../support/builtClient';

interface VisitorView {
  id: string;
}

const row = (page: Page, id: string) => page.locator(`.visitorsTable tr[data-row-key="${id}"]`);
const onlineFigure = (page: Page) =>
  page.locator('.topFigure', { hasText: '访问中' }).locator('.topFigureValue').textContent();
// The list's own count ("共 N 位访客"): seeded visitors may go off line while a test runs.
const listedCount = async (page: Page) =>
  /共 (\d+) 位访客/.exec((await page.locator('.visitorsTable .ant-pagination-total-text').textContent()) ?? '')?.[1];
/** The top bar's figure beside the list's count, once the two agree. */
const countsAgree = async (page: Page) => {
  const [figure, listed] = [await onlineFigure(page), await listedCount(page)];
  return figure === listed ? figure : `top bar ${figure}, list ${listed}`;
};
const notice = (page: Page, text: string) => page.locator('.ant-message-notice', { hasText: text }).waitFor();

async function openVisitors(client: BuiltClient, page: Page) {
  await signIn(client, page, 'agent02', '/visitors');
  await page.locator('.visitorsTable tr[data-row-key]').first().waitFor();
}

const browse = (client: BuiltClient, name: string) =>
  client.control<VisitorView>('visitors/browse', { name, city: '杭州', page: '/pricing' });

describe.skipIf(!builtClientPort)('visitors page', () => {
  const client = useBuiltClient();

  it('visitors appear, move and leave live, and the top bar counts them', async () => {
    const page = await client.newPage();
    await openVisitors(client, page);
    const { id } = await browse(client, '实时访客');
    await expect.poll(() => row(page, id).textContent()).toContain('实时访客');
    await expect.poll(() => countsAgree(page)).toMatch(/^\d+$/);
    await client.control(`visitors/${id}/page-view`, { page: '/cart' });
    await expect.poll(() => row(page, id).textContent()).toContain('https://shop.velmora.demo/cart');
    await client.control(`visitors/${id}/depart`);
    await row(page, id).waitFor({ state: 'detached' });
    await expect.poll(() => countsAgree(page)).toMatch(/^\d+$/);
  });

  it('invites one visitor, and a batch only after the selection is checked again', async () => {
    const page = await client.newPage();
    await openVisitors(client, page);
    const [first, second] = [await browse(client, '访客甲'), await browse(client, '访客乙')];
    await row(page, second.id).waitFor();
    await row(page, first.id).getByRole('button', { name: '邀请' }).click();
    await notice(page, '邀请已发送');
    await expect.poll(() => row(page, first.id).textContent()).toContain('会话中');
    for (const { id } of [first, second]) await row(page, id).locator('.ant-checkbox-input').check();
    await client.control(`visitors/${second.id}/depart`);
    await row(page, second.id).waitFor({ state: 'detached' });
    await page.getByRole('button', { name: '批量邀请' }).click();
    await notice(page, '部分访客已离线，请重新确认邀请对象');
    expect(await row(page, first.id).locator('.ant-checkbox-input').isChecked()).toBe(true);
    await page.getByRole('button', { name: '批量邀请' }).click();
    await notice(page, '已向 1 位访客发送邀请');
    await expect.poll(() => page.getByRole('button', { name: '批量邀请' }).isDisabled()).toBe(true);
  });

  it('starts a conversation and lands in the workbench on it', async () => {
    const page = await client.newPage();
    await openVisitors(client, page);
    const { id } = await browse(client, '想咨询的访客');
    await row(page, id).getByRole('button', { name: '会话' }).click();
    await notice(page, '会话已创建');
    await expect
      .poll(() => page.evaluate(() => decodeURIComponent(window.location.hash)))
      .toMatch(/^#\/workbench\?tab=mine&conversationId=c-\d+$/);
    await page.locator('.sidePanel .convItemActive').waitFor();
    await expect.poll(() => page.locator('.chatHeader').first().textContent()).toContain('想咨询的访客');
  });
});
