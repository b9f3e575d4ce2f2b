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

/** How the send goes wrong: refused (the retry mark), or with a result the client never learns. */
export type SendFault = 'failed' | 'unknown';

const FAULTS: Record<SendFault, { code: string; message: string }> = {
  failed: { code: 'CHANNEL_BUSY', message: '渠道繁忙，请重试' },
  unknown: { code: 'WS_RESULT_UNKNOWN', message: '结果未知' },
};

/** The send's mark in the thread: the retry button of a failed send, or the unconfirmed one. */
export const sendMark = (page: Page, fault: SendFault) =>
  fault === 'failed'
    ? page.locator('.chatBodyFrame .msgRetry')
    : page.locator('.chatBodyFrame').getByRole('button', { name: '发送结果未确认' });

export interface UnsentWork {
  drafted: string;
  failed: string;
  fault: SendFault;
}

/** Types the draft in the first row and sends FAILED in the second while the server fails it; answers both visitors. */
export async function leaveWorkUnsent(page: Page, serverUrl: string, fault: SendFault = 'failed'): Promise<UnsentWork> {
  const drafted = await openRow(page, 0);
  await editor(page).click();
  await page.keyboard.type(DRAFT);
  const failed = await openRow(page, 1);
  // Refused before it runs: the server holds nothing of it.
  await callControl(serverUrl, 'realtime/command-errors', { command: 'message.send', times: 1, ...FAULTS[fault] });
  await editor(page).click();
  await page.keyboard.type(FAILED);
  await page.keyboard.press('Enter');
  await sendMark(page, fault).waitFor(WAIT);
  return { drafted, failed, fault };
}

/** The draft and the failed send with its retry mark are where the agent left them. */
export async function expectWorkKept(page: Page, { drafted, failed, fault }: UnsentWork) {
  await openByName(page, failed);
  await sendMark(page, fault).waitFor(WAIT);
  await page.locator('.chatBodyFrame').getByText(FAILED).waitFor(WAIT);
  await openByName(page, drafted);
  await expect.poll(() => editor(page).textContent(), WAIT).toBe(DRAFT);
}

/** Retries the failed send; the server then holds its text once. */
export async function retryAndCount(page: Page, serverUrl: string, { failed, fault }: UnsentWork): Promise<void> {
  await openByName(page, failed);
  await sendMark(page, fault).click();
  await sendMark(page, fault).waitFor({ state: 'detached', ...WAIT });
  await expect.poll(() => serverCopies(serverUrl, FAILED), WAIT).toBe(1);
}

interface HeldMessage {
  content: string;
  attachments?: { name: string; size: number }[];
}

/** Every message the server holds in the owner's conversations. */
async function serverMessages(serverUrl: string): Promise<HeldMessage[]> {
  const { token } = await callControl<{ token: string }>(serverUrl, 'sessions', { agentId: OWNER.id });
  const read = (path: string) =>
    fetch(`${serverUrl}${path}`, { headers: { Authorization: `Bearer ${token}` } }).then(
      (response) => response.json() as Promise<{ data: unknown }>,
    );
  const listed = (await read('/api/ondaro/conversations?view=chat&limit=50')).data as
    { items?: { id: string }[] } | { id: string }[];
  const conversations = Array.isArray(listed) ? listed : (listed.items ?? []);
  const held: HeldMessage[] = [];
  for (const { id } of conversations) {
    const query = new URLSearchParams({ conversationId: id, limit: '100' });
    held.push(...((await read(`/api/ondaro/messages?${query}`)).data as HeldMessage[]));
  }
  return held;
}

/** How many messages of the owner's conversations the server holds with this text. */
async function serverCopies(serverUrl: string, text: string): Promise<number> {
  return (await serverMessages(serverUrl)).filter((message) => message.content === text).length;
}

// A 1 × 1 PNG: the picture the agent picks into a draft.
export const PICTURE = {
  name: '报价单.png',
  mimeType: 'image/png',
  buffer: Buffer.from(
    'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==',
    'base64',
  ),
};

/** The picture of the draft, shown in the composer. */
export const draftPicture = (page: Page) => page.locator('.composerInlineImage img');

/** Picks PICTURE into the open draft with the composer's picture button. */
export async function pickPicture(page: Page): Promise<void> {
  const chooser = page.waitForEvent('filechooser', WAIT);
  await page.getByRole('button', { name: '图片', exact: true }).click(WAIT);
  await (await chooser).setFiles(PICTURE);
  await draftPicture(page).waitFor(WAIT);
}

/** How many files the page keeps on the device for unsent work. */
export const keptFiles = (page: Page) =>
  page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const opening = indexedDB.open('ondaro-unsent-files');
        // Not made yet: the look leaves it for the page to make.
        opening.onupgradeneeded = () => opening.transaction?.abort();
        opening.onerror = () => resolve(0);
        opening.onsuccess = () => {
          const database = opening.result;
          const done = (count: number) => {
            database.close();
            resolve(count);
          };
          if (!database.objectStoreNames.contains('files')) return done(0);
          const count = database.transaction('files').objectStore('files').count();
          count.onsuccess = () => done(count.result);
          count.onerror = () => done(-1);
        };
      }),
  );

/** The size of each attachment named like PICTURE that the server holds. */
export async function serverPictures(serverUrl: string): Promise<number[]> {
  return (await serverMessages(serverUrl)).flatMap((message) =>
    (message.attachments ?? []).filter((file) => file.name === PICTURE.name).map((file) => file.size),
  );
}
