// @vitest-environment node
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient, type BuiltClient } from '../support/builtClient';

const AGENT = 'a-1002';
const MESSAGES = 45;

interface SeenRequest {
  method: string;
  path: string;
  query: Record<string, string>;
}

/** A visitor of this agent's with `count` messages written before the agent looks. */
async function busyVisitor(client: BuiltClient, count: number) {
  const arrived = await client.control<{ id: string; visitorId: string }>('visitors/arrive', { name: '长对话访客' });
  await client.control(`conversations/${arrived.id}/assign`, { agentId: AGENT });
  for (let index = 1; index <= count; index += 1) {
    await client.control(`conversations/${arrived.id}/visitor-message`, { content: `第${index}条消息` });
  }
  return arrived;
}

const chatBody = (page: Page) => page.locator('.chatBody');
const distanceToBottom = (page: Page) =>
  chatBody(page).evaluate((body) => body.scrollHeight - body.clientHeight - body.scrollTop);
const requests = (client: BuiltClient) =>
  fetch(`${client.url}/__control/requests`)
    .then((response) => response.json())
    .then((body: { data: SeenRequest[] }) => body.data);

async function openConversation(client: BuiltClient, page: Page, visitorId: string) {
  await signIn(client, page, 'agent02', '/workbench');
  await page.locator(`.sidePanel [data-list-key="visitor:${visitorId}"]`).click();
  await page.locator('.msgRow', { hasText: `第${MESSAGES}条消息` }).waitFor();
}

describe.skipIf(!builtClientPort)('message view', () => {
  const client = useBuiltClient();

  it('opens at the bottom, keeps its place while older pages come in, and marks the conversation read', async () => {
    // Over REST, so that the request log shows the read mark.
    await client.control('realtime/capabilities', { capabilities: [] });
    const { id, visitorId } = await busyVisitor(client, MESSAGES);
    const page = await client.newPage();
    await page.bringToFront();
    await openConversation(client, page, visitorId);
    await expect.poll(() => distanceToBottom(page)).toBeLessThanOrEqual(80);

    const bubble = (index: number) => page.locator('.bubble').getByText(`第${index}条消息`, { exact: true });
    for (const older of [25, 5]) {
      await chatBody(page).evaluate((body) => (body.scrollTop = 0));
      await bubble(older).waitFor({ state: 'attached' });
      // The message that was at the top is still in view: the list kept its place.
      await expect.poll(() => bubble(older + 1).isVisible()).toBe(true);
    }
    // The day's first message carries its date row.
    await chatBody(page).evaluate((body) => (body.scrollTop = 0));
    await page.locator('.dateRow').first().waitFor();
    const seen = await requests(client);
    const pages = seen.filter(
      (request) => request.path === '/api/ondaro/messages' && request.query.conversationId === id,
    );
    expect(pages.map((request) => Number(request.query.offset))).toEqual([0, 20, 40]);
    await expect
      .poll(async () => (await requests(client)).filter((request) => request.path.endsWith(`/${id}/read`)).length)
      .toBeGreaterThan(0);
  });

  it('stays at the bottom through a burst and shows the visitor typing', async () => {
    const { id, visitorId } = await busyVisitor(client, MESSAGES);
    const page = await client.newPage();
    await openConversation(client, page, visitorId);
    await client.control(`conversations/${id}/visitor-typing`, { content: '我想问一下退款' });
    await page.locator('.typingPreviewPopup', { hasText: '我想问一下退款' }).waitFor();
    await Promise.all(
      Array.from({ length: 30 }, (_, index) =>
        client.control(`conversations/${id}/visitor-message`, { content: `连发${index}` }),
      ),
    );
    await page.locator('.msgRow', { hasText: '连发29' }).waitFor();
    await expect.poll(() => distanceToBottom(page)).toBeLessThanOrEqual(80);
  });

  it('shows a multi-part reply part by part, quotes one part and recalls it', async () => {
    await client.control('reply-parts', { length: 6 });
    const { visitorId } = await busyVisitor(client, 1);
    const page = await client.newPage();
    await signIn(client, page, 'agent02', '/workbench');
    await page.locator(`.sidePanel [data-list-key="visitor:${visitorId}"]`).click();
    const editor = page.getByRole('textbox', { name: '消息输入框' });
    await expect.poll(() => editor.getAttribute('aria-disabled')).toBe('false');
    await editor.click();
    await page.keyboard.type('一二三四五六七八九');
    await page.keyboard.press('Enter');
    const agentBubble = (text: string) => page.locator('.bubbleAgent', { hasText: text });
    await agentBubble('七八九').waitFor();
    await expect.poll(() => page.locator('.bubbleAgent').allTextContents()).toEqual(['一二三四五六', '七八九']);

    await agentBubble('七八九').click({ button: 'right' });
    await page.getByRole('menuitem', { name: '引用消息' }).click();
    await page.locator('.composerQuote', { hasText: '七八九' }).waitFor();
    await editor.click();
    await page.keyboard.type('补充');
    await page.keyboard.press('Enter');
    const quote = page.locator('.msgRowAgent', { hasText: '补充' }).locator('.messageQuote');
    await quote.getByText('七八九').waitFor();

    await agentBubble('七八九').first().click({ button: 'right' });
    await page.getByRole('menuitem', { name: '撤回消息' }).click();
    await page
      .locator('.ant-modal-confirm', { hasText: '撤回这条消息？' })
      .getByRole('button', { name: '确认撤回' })
      .click();
    await quote.getByText('原消息已撤回').waitFor();
    await expect.poll(() => page.locator('.bubbleAgent').allTextContents()).toEqual(['一二三四五六', '补充']);
  });
});
