// @vitest-environment node
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient, type BuiltClient } from '../support/builtClient';

const AGENT = 'a-1002';

interface ServerMessage {
  id: string;
  content: string;
  contentHtml?: string;
  clientMessageId?: string;
  quotedMessageId?: string;
  status?: string;
}

const editor = (page: Page) => page.getByRole('textbox', { name: '消息输入框' });

/** Opens the agent's one active conversation and waits until its composer takes input. */
async function openConversation(client: BuiltClient, page: Page): Promise<string> {
  await signIn(client, page, 'agent02', '/workbench');
  await page.locator('.sidePanel .convItem').first().click();
  await expect.poll(() => editor(page).getAttribute('aria-disabled')).toBe('false');
  const hash = await page.evaluate(() => window.location.hash);
  const id = new URLSearchParams(hash.split('?')[1] ?? '').get('conversationId');
  expect(id).toBeTruthy();
  return id!;
}

/** The conversation's messages as the server holds them, newest first. */
async function serverMessages(client: BuiltClient, conversationId: string): Promise<ServerMessage[]> {
  const { token } = await client.control<{ token: string }>('sessions', { agentId: AGENT });
  const query = new URLSearchParams({ conversationId, limit: '100', orderBy: 'sentAt', order: 'DESC' });
  const response = await fetch(`${client.url}/api/ondaro/messages?${query}`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  const body = (await response.json()) as { data: ServerMessage[] };
  return body.data;
}

async function send(page: Page, text: string) {
  await editor(page).click();
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

describe.skipIf(!builtClientPort)('composer and send pipeline', () => {
  const client = useBuiltClient();

  it.each([
    { path: 'realtime command', capabilities: undefined },
    { path: 'REST', capabilities: [] as string[] },
  ])('sends the draft once over the $path path and empties the editor', async ({ capabilities }) => {
    if (capabilities) await client.control('realtime/capabilities', { capabilities });
    const page = await client.newPage();
    const id = await openConversation(client, page);
    await send(page, '你好，报价单稍后发您');
    await page.keyboard.press('Enter');
    await expect
      .poll(async () => (await serverMessages(client, id)).filter((m) => m.content === '你好，报价单稍后发您').length)
      .toBe(1);
    await expect.poll(() => editor(page).getAttribute('data-empty')).toBe('true');
    // Sends of a conversation go out in order: a second copy of the first would come before this one.
    await send(page, '再见');
    await expect.poll(async () => (await serverMessages(client, id)).some((m) => m.content === '再见')).toBe(true);
    expect((await serverMessages(client, id)).filter((m) => m.content === '你好，报价单稍后发您')).toHaveLength(1);
  });

  it.each([
    { result: 'an unknown result', scripted: { afterRun: 'answer', code: 'WS_RESULT_UNKNOWN', message: '结果未知' } },
    { result: 'a socket dropped mid-send', scripted: { afterRun: 'drop' } },
  ])(
    'confirms a send after $result by reading the newest messages: executed once, nothing lost',
    async ({ scripted }) => {
      const page = await client.newPage();
      const id = await openConversation(client, page);
      await client.control('requests', undefined, 'DELETE');
      await client.control('realtime/command-errors', { command: 'message.send', times: 1, ...scripted });
      await send(page, '第一条');
      await expect.poll(async () => (await serverMessages(client, id)).some((m) => m.content === '第一条')).toBe(true);
      // The client learns the result only from a read of the newest 50 messages.
      await expect
        .poll(async () => {
          const requests = await client.control<{ path: string; query: Record<string, string> }[]>(
            'requests',
            undefined,
            'GET',
          );
          return requests.some(
            (r) => r.path === '/api/ondaro/messages' && r.query.conversationId === id && r.query.limit === '50',
          );
        })
        .toBe(true);
      await expect
        .poll(async () =>
          (await client.control<{ agentId: string }[]>('realtime/connections', undefined, 'GET')).some(
            (c) => c.agentId === AGENT,
          ),
        )
        .toBe(true);
      await send(page, '第二条');
      await expect.poll(async () => (await serverMessages(client, id)).some((m) => m.content === '第二条')).toBe(true);
      const held = (await serverMessages(client, id)).map((m) => m.content);
      expect(held.filter((content) => content === '第一条')).toHaveLength(1);
      expect(held.filter((content) => content === '第二条')).toHaveLength(1);
      expect(held.indexOf('第二条')).toBeLessThan(held.indexOf('第一条'));
    },
  );

  it('cuts a draft with a line break, an emoji and a pasted file into messages in order', async () => {
    const page = await client.newPage();
    const id = await openConversation(client, page);
    await editor(page).click();
    await page.keyboard.type('第一行');
    await page.keyboard.press('Shift+Enter');
    await page.keyboard.type('第二行');
    await page.getByRole('button', { name: '表情' }).click();
    await page.locator('.ant-popover button', { hasText: '\u{1F600}' }).click();
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10])], 'shot.png', { type: 'image/png' }));
      const target = document.querySelector('[aria-label="消息输入框"]')!;
      target.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    });
    await page.locator('.composerInlineImage').waitFor();
    await page.keyboard.type('结尾');
    await page.keyboard.press('Enter');
    await expect
      .poll(async () =>
        (await serverMessages(client, id))
          .slice(0, 3)
          .map((m) => m.content || '[file]')
          .reverse(),
      )
      .toEqual(['第一行\n第二行\u{1F600}', '[file]', '结尾']);
  });

  it('takes its stored or default height, follows the handle and the arrow keys, and gives way in a small window', async () => {
    const page = await client.newPage();
    await page.setViewportSize({ width: 1440, height: 820 });
    await openConversation(client, page);
    const composer = page.getByTestId('message-composer');
    const handle = page.getByRole('separator', { name: '调整输入区高度' });
    const height = () => composer.evaluate((element) => element.getBoundingClientRect().height);
    const stored = () => page.evaluate(() => localStorage.getItem('ondaro:composer-height'));
    await expect.poll(height, { timeout: 15_000 }).toBe(230);

    await handle.focus();
    await page.keyboard.press('ArrowUp');
    await expect.poll(height, { timeout: 15_000 }).toBe(250);
    expect(await stored()).toBe('250');
    await page.keyboard.press('ArrowDown');
    await expect.poll(height, { timeout: 15_000 }).toBe(230);
    expect(await stored()).toBe('230');

    const box = (await handle.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2 - 60, { steps: 5 });
    await page.mouse.up();
    await expect.poll(height, { timeout: 15_000 }).toBe(290);
    expect(await stored()).toBe('290');

    // The smallest window: the composer shrinks to its minimum and the messages keep more room.
    await page.setViewportSize({ width: 680, height: 484 });
    await expect.poll(height, { timeout: 15_000 }).toBe(168);
    const list = await page.locator('.chatBody').evaluate((element) => element.getBoundingClientRect().height);
    expect(list).toBeGreaterThan(168);
  });
});
