// @vitest-environment node
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient, type BuiltClient } from '../support/builtClient';

const AGENT = 'a-1001';
const DRAFT = '草稿：报价单明早发您';
const FAILED = '这条先没发出去';

const editor = (page: Page) => page.getByRole('textbox', { name: '消息输入框' });
const row = (page: Page, name: string) => page.locator('.sidePanel .convItem', { hasText: name });
const railButton = (page: Page, label: string) => page.locator('nav[aria-label="主导航"] button', { hasText: label });

/** Opens the n-th row and answers its visitor's name once its composer takes input. */
async function openRow(page: Page, index: number): Promise<string> {
  const chosen = page.locator('.sidePanel .convItem').nth(index);
  const name = (await chosen.locator('.convName').textContent({ timeout: 15_000 }))?.trim() ?? '';
  await chosen.click();
  await expect.poll(() => editor(page).getAttribute('aria-disabled'), { timeout: 15_000 }).toBe('false');
  return name;
}

async function openByName(page: Page, name: string) {
  await row(page, name).click({ timeout: 15_000 });
  await expect.poll(() => editor(page).getAttribute('aria-disabled'), { timeout: 15_000 }).toBe('false');
}

async function serverCopies(client: BuiltClient, text: string): Promise<number> {
  const { token } = await client.control<{ token: string }>('sessions', { agentId: AGENT });
  const conversations = await fetch(`${client.url}/api/ondaro/conversations?view=chat&limit=50`, {
    headers: { Authorization: `Bearer ${token}` },
  }).then((response) => response.json() as Promise<{ data: { items?: { id: string }[] } | { id: string }[] }>);
  const items = Array.isArray(conversations.data) ? conversations.data : (conversations.data.items ?? []);
  let count = 0;
  for (const { id } of items) {
    const query = new URLSearchParams({ conversationId: id, limit: '100' });
    const body = (await fetch(`${client.url}/api/ondaro/messages?${query}`, {
      headers: { Authorization: `Bearer ${token}` },
    }).then((response) => response.json())) as { data: { content: string }[] };
    count += body.data.filter((message) => message.content === text).length;
  }
  return count;
}

/** The draft in one conversation and the failed send in the other are where the agent left them. */
async function expectKept(page: Page, draftVisitor: string, failedVisitor: string) {
  await openByName(page, failedVisitor);
  const echo = page.locator('.msgRetry');
  await echo.waitFor({ timeout: 15_000 });
  await page.locator('.chatBodyFrame').getByText(FAILED).waitFor({ timeout: 15_000 });
  await openByName(page, draftVisitor);
  await expect.poll(() => editor(page).textContent(), { timeout: 15_000 }).toBe(DRAFT);
}

describe.skipIf(!builtClientPort)('nothing the agent writes is lost', () => {
  const client = useBuiltClient();

  it('keeps a draft and a failed send across leaving the workbench and a reload; the retry stores the text once', async () => {
    const page = await client.newPage();
    await signIn(client, page, 'owner01', '/workbench');
    const draftVisitor = await openRow(page, 0);
    await editor(page).click();
    await page.keyboard.type(DRAFT);
    const failedVisitor = await openRow(page, 1);
    await client.control('realtime/command-errors', {
      command: 'message.send',
      times: 1,
      code: 'CHANNEL_BUSY',
      message: '渠道繁忙，请重试',
    });
    await editor(page).click();
    await page.keyboard.type(FAILED);
    await page.keyboard.press('Enter');
    await page.locator('.msgRetry').waitFor({ timeout: 15_000 });

    await railButton(page, '访客').click();
    await page.locator('.sidePanel').waitFor({ state: 'detached', timeout: 15_000 });
    await railButton(page, '会话').click();
    await expectKept(page, draftVisitor, failedVisitor);

    await page.reload();
    await expectKept(page, draftVisitor, failedVisitor);

    await openByName(page, failedVisitor);
    await page.locator('.msgRetry').click();
    await page.locator('.msgRetry').waitFor({ state: 'detached', timeout: 15_000 });
    await expect.poll(() => serverCopies(client, FAILED), { timeout: 15_000 }).toBe(1);
    // Sent: the next load shows the server's copy alone, and the draft is still there.
    await page.reload();
    await openByName(page, failedVisitor);
    await expect.poll(() => page.locator('.chatBodyFrame').getByText(FAILED).count(), { timeout: 15_000 }).toBe(1);
    expect(await page.locator('.msgRetry').count()).toBe(0);
    await openByName(page, draftVisitor);
    await expect.poll(() => editor(page).textContent(), { timeout: 15_000 }).toBe(DRAFT);
  });

  it('forgets every draft and unsent send at sign-out', async () => {
    const page = await client.newPage();
    await signIn(client, page, 'owner01', '/workbench');
    await openRow(page, 0);
    await editor(page).click();
    await page.keyboard.type(DRAFT);
    await expect
      .poll(() => page.evaluate(() => localStorage.getItem('ondaro:unsent-work')), { timeout: 15_000 })
      .toContain(DRAFT);
    await page.getByRole('button', { name: '退出登录' }).click({ timeout: 15_000 });
    await page.getByRole('dialog').getByRole('button', { name: '退出登录' }).click({ timeout: 15_000 });
    await page.locator('.loginCard').waitFor({ timeout: 15_000 });
    await expect
      .poll(() => page.evaluate(() => localStorage.getItem('ondaro:unsent-work')), { timeout: 15_000 })
      .toBeNull();
  });
});
