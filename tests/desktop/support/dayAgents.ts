/**
 * What the two agents do in their pages during a working day: switch conversations and check
 * each against the server, reply, search, and open the other pages.
 */
import type { Locator, Page } from 'playwright-core';
import { compareConversation, READ_OPEN_CONVERSATION, type ProgramConversation, type ViewFault } from './dayChecks';
import type { DayServer } from './dayServer';

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));
const ROUTES = ['/visitors', '/messages', '/customers', '/reports', '/monitor', '/tickets', '/agents', '/settings'];
const ROWS = '.sidePanel [data-list-key^="visitor:"]';

export const openConversationId = (page: Page): Promise<string> =>
  page.evaluate(() => new URLSearchParams(window.location.hash.split('?')[1] ?? '').get('conversationId') ?? '');

/** Opens one of the listed conversations (the `pick`-th, wrapping); its id, or '' when none opened. */
export async function switchConversation(page: Page, pick: number): Promise<string> {
  const rows = page.locator(ROWS);
  const count = await rows.count();
  if (count === 0) return '';
  try {
    await rows.nth(pick % count).click({ timeout: 5000 });
  } catch {
    return ''; // the row went meanwhile (a close, a transfer)
  }
  const deadline = Date.now() + 5000;
  while (Date.now() < deadline) {
    const id = await openConversationId(page);
    if (id) return id;
    await sleep(100);
  }
  return '';
}

/**
 * Checks the open conversation until the program's list matches the server's (messages arrive
 * meanwhile), up to a limit; the fault that remained, or undefined.
 */
export async function checkOpenConversation(
  page: Page,
  server: DayServer,
  conversationId: string,
  timeoutMs = 30_000,
): Promise<ViewFault | undefined> {
  const deadline = Date.now() + timeoutMs;
  let fault: ViewFault | undefined;
  for (;;) {
    try {
      const stored = await server.messages(conversationId);
      const program = (await page.evaluate(READ_OPEN_CONVERSATION)) as ProgramConversation | null;
      const later = await server.messages(conversationId);
      if (program && program.conversationId === conversationId) {
        fault = compareConversation(program, stored, later);
        if (!fault) return undefined;
      }
    } catch {
      // the server restarting, or the page between two lists
    }
    if (Date.now() > deadline)
      return fault ?? { conversationId, missing: ['(no list)'], duplicated: [], unknownToServer: [], unsettled: [] };
    await sleep(500);
  }
}

/** Types a reply into the open conversation and sends it with Enter; false when it takes no input. */
export async function reply(page: Page, text: string): Promise<boolean> {
  const editor = page.getByRole('textbox', { name: '消息输入框' });
  const deadline = Date.now() + 5000;
  while ((await editor.getAttribute('aria-disabled').catch(() => 'true')) !== 'false') {
    if (Date.now() > deadline) return false;
    await sleep(100);
  }
  try {
    await editor.click({ timeout: 5000 });
    await page.keyboard.type(text);
    await page.keyboard.press('Enter');
    return true;
  } catch {
    return false;
  }
}

/** Opens a conversation by its id through the workbench's query; false when it does not open. */
async function openConversation(page: Page, conversationId: string): Promise<boolean> {
  await page.evaluate(
    (id) => (window.location.hash = `#/workbench?conversationId=${encodeURIComponent(id)}`),
    conversationId,
  );
  const deadline = Date.now() + 10_000;
  while (Date.now() < deadline) {
    const shown = (await page.evaluate(READ_OPEN_CONVERSATION)) as ProgramConversation | null;
    if (shown?.conversationId === conversationId) return true;
    await sleep(200);
  }
  return false;
}

/** Scrolls the message view up a screen at a time until the row is drawn (the view draws only what it shows). */
async function scrollToRow(page: Page, row: Locator): Promise<boolean> {
  const deadline = Date.now() + 20_000;
  while (Date.now() < deadline) {
    if ((await row.count()) > 0) return true;
    await page.evaluate(() => {
      const body = document.querySelector('.chatBody');
      if (body) body.scrollTop = Math.max(0, body.scrollTop - body.clientHeight);
    });
    await sleep(300);
  }
  return false;
}

/**
 * Presses the retry mark of an agent message the program shows failed or unconfirmed, as the
 * agent would: "retried"; "not retryable" when the mark is disabled (the conversation closed
 * since); "no mark" when it shows none (to the program the message went); "no row" when the
 * message is not shown at all.
 */
export async function retryFromProgram(
  page: Page,
  conversationId: string,
  text: string,
): Promise<'retried' | 'not retryable' | 'no mark' | 'no row'> {
  if (!(await openConversation(page, conversationId))) return 'no row';
  const row = page.locator('.msgRowAgent', { hasText: text }).last();
  const mark = row.locator('button[aria-label="发送结果未确认"], button.msgRetry').first();
  if (!(await scrollToRow(page, row))) return 'no row';
  try {
    await mark.waitFor({ timeout: 5000 });
    if (await mark.isDisabled()) return 'not retryable';
    await mark.click({ timeout: 5000 });
    return 'retried';
  } catch {
    return 'no mark';
  }
}

/** How long a send stays unconfirmed while the program's confirmation reads run (about 6 s). */
const CONFIRMATION_MS = 8000;
/** A stalled socket holds a send until the connection is found dead and given up. */
const WATCH_MS = 45_000;

/**
 * Watches a send just made in the open conversation, as the agent does: when the program marks
 * it failed, or still unconfirmed once its confirmation reads are through, presses its retry
 * (a failed send would be gone once the agent leaves the workbench). True when it retried.
 */
export async function retryIfMarked(page: Page, conversationId: string, text: string): Promise<boolean> {
  const deadline = Date.now() + WATCH_MS;
  let unconfirmedSince = 0;
  while (Date.now() < deadline) {
    const shown = (await page.evaluate(READ_OPEN_CONVERSATION).catch(() => null)) as ProgramConversation | null;
    if (shown?.conversationId !== conversationId) return false;
    const sent = shown.messages.filter((message) => message.from === 'agent' && message.content === text).pop();
    if (!sent || (sent.id && !sent.id.startsWith('local-'))) return false; // the server's copy: it went
    if (sent.sendStatus === 'unknown') unconfirmedSince ||= Date.now();
    const unconfirmedTooLong = unconfirmedSince > 0 && Date.now() > unconfirmedSince + CONFIRMATION_MS;
    if (sent.sendStatus === 'failed' || unconfirmedTooLong) {
      return (await retryFromProgram(page, conversationId, text)) === 'retried';
    }
    await sleep(250);
  }
  return false;
}

export async function search(page: Page, text: string): Promise<void> {
  const box = page.getByPlaceholder('搜索访客 / 关键词');
  await box.fill(text, { timeout: 5000 });
  await sleep(800);
  await box.fill('', { timeout: 5000 });
}

/** Opens every other page once and comes back to the workbench. */
export async function visitPages(page: Page): Promise<void> {
  for (const route of ROUTES) {
    await page.evaluate((hash) => (window.location.hash = hash), `#${route}`);
    await page.locator('.agentShell').waitFor({ timeout: 15_000 });
    await sleep(700);
  }
  await page.evaluate(() => (window.location.hash = '#/workbench'));
  await page.locator('.sidePanel').waitFor({ timeout: 15_000 });
}
