/** The workbench as the agent leaves work unsent in it: a draft in one conversation, a failed send in another. */
import type { Page } from 'playwright-core';
import { expect } from 'vitest';
import { callControl } from './testServer';

export const DRAFT = '草稿：报价单明早发您';
export const FAILED = '这条先没发出去';
/** The owner's two active conversations hold the two. */
export const OWNER = { account: 'owner01', id: 'a-1001' };

const WAIT = { timeout: 15_000 };

export const editor = (page: Page) => page.getByRole('textbox', { name: '消息输入框' });
export const railButton = (page: Page, label: string) =>
  page.locator('nav[aria-label="主导航"] button', { hasText: label });

const composerReady = (page: Page) => expect.poll(() => editor(page).getAttribute('aria-disabled'), WAIT).toBe('false');

/** Opens the n-th row and answers its visitor's name once its composer takes input. */
export async function openRow(page: Page, index: number): Promise<string> {
  const chosen = page.locator('.sidePanel .convItem').nth(index);
  const name = (await chosen.locator('.convName').textContent(WAIT))?.trim() ?? '';
  await chosen.click();
  await composerReady(page);
  return name;
}

export async function openByName(page: Page, name: string): Promise<void> {
  await page.locator('.sidePanel .convItem', { hasText: name }).click(WAIT);
  await composerReady(page);
}

/** Types the draft in the first row and sends FAILED in the second while the server refuses it; answers both visitors. */
export async function leaveWorkUnsent(page: Page, serverUrl: string): Promise<{ drafted: string; failed: string }> {
  const drafted = await openRow(page, 0);
  await editor(page).click();
  await page.keyboard.type(DRAFT);
  const failed = await openRow(page, 1);
  await callControl(serverUrl, 'realtime/command-errors', {
    command: 'message.send',
    times: 1,
    code: 'CHANNEL_BUSY',
    message: '渠道繁忙，请重试',
  });
  await editor(page).click();
  await page.keyboard.type(FAILED);
  await page.keyboard.press('Enter');
  await page.locator('.msgRetry').waitFor(WAIT);
  return { drafted, failed };
}

/** The draft and the failed send with its retry mark are where the agent left them. */
export async function expectWorkKept(page: Page, { drafted, failed }: { drafted: string; failed: string }) {
  await openByName(page, failed);
  await page.locator('.msgRetry').waitFor(WAIT);
  await page.locator('.chatBodyFrame').getByText(FAILED).waitFor(WAIT);
  await openByName(page, drafted);
  await expect.poll(() => editor(page).textContent(), WAIT).toBe(DRAFT);
}

/** Retries the failed send; the server then holds its text once. */
export async function retryAndCount(page: Page, serverUrl: string, failed: string): Promise<void> {
  await openByName(page, failed);
  await page.locator('.msgRetry').click();
  await page.locator('.msgRetry').waitFor({ state: 'detached', ...WAIT });
  await expect.poll(() => serverCopies(serverUrl, FAILED), WAIT).toBe(1);
}

/** How many messages of the owner's conversations the server holds with this text. */
async function serverCopies(serverUrl: string, text: string): Promise<number> {
  const { token } = await callControl<{ token: string }>(serverUrl, 'sessions', { agentId: OWNER.id });
  const read = (path: string) =>
    fetch(`${serverUrl}${path}`, { headers: { Authorization: `Bearer ${token}` } }).then(
      (response) => response.json() as Promise<{ data: unknown }>,
    );
  const listed = (await read('/api/ondaro/conversations?view=chat&limit=50')).data as
    { items?: { id: string }[] } | { id: string }[];
  const conversations = Array.isArray(listed) ? listed : (listed.items ?? []);
  let count = 0;
  for (const { id } of conversations) {
    const query = new URLSearchParams({ conversationId: id, limit: '100' });
    const messages = (await read(`/api/ondaro/messages?${query}`)).data as { content: string }[];
    count += messages.filter((message) => message.content === text).length;
  }
  return count;
}
