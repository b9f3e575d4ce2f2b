// @vitest-environment node
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient, type BuiltClient } from '../support/builtClient';
import { conversationOfAgent02 } from '../support/agentConversations';

interface RequestRecord {
  method: string;
  path: string;
  query: Record<string, string>;
  auth: { scheme: string; agentId: string | null } | null;
}

interface ReceivedFrame {
  type: string;
  conversationId?: string;
}

const row = (page: Page, key: string) => page.locator(`.sidePanel [data-list-key="${key}"]`);
const tab = (page: Page, label: string) =>
  page.locator('.agent-filter-segmented .ant-segmented-item', { hasText: label });
const chatHeader = (page: Page) => page.locator('.chatHeader');

async function openWorkbench(client: BuiltClient, path = '/workbench') {
  const page = await client.newPage();
  await signIn(client, page, 'agent02', path);
  await expect.poll(() => page.locator('.topFigureConnection').textContent(), { timeout: 15_000 }).toMatch(/^已连接/);
  await page.locator('.sidePanel .convItem').first().waitFor({ timeout: 15_000 });
  await page.bringToFront();
  return page;
}

const requests = (client: BuiltClient) => client.control<RequestRecord[]>('requests', undefined, 'GET');
const frames = (client: BuiltClient) => client.control<ReceivedFrame[]>('realtime/received', undefined, 'GET');

/** Whether the server heard that the conversation was read, over the socket or over HTTP. */
async function heardRead(client: BuiltClient, id: string) {
  const overSocket = (await frames(client)).some(
    (frame) => frame.type === 'conversation.read' && frame.conversationId === id,
  );
  const overHttp = (await requests(client)).some(
    (request) => request.method === 'POST' && request.path === `/api/ondaro/conversations/${id}/read`,
  );
  return overSocket || overHttp;
}

describe.skipIf(!builtClientPort)('the view the agent chose', () => {
  const client = useBuiltClient();

  it('reads the open conversation again after a reconnect that brought a missed visitor message', async () => {
    const { id, visitorId } = await conversationOfAgent02(client, '重连访客');
    const page = await openWorkbench(client, `/workbench?tab=mine&conversationId=${id}`);
    await chatHeader(page).getByText('重连访客').first().waitFor({ timeout: 15_000 });
    await client.control('requests', undefined, 'DELETE');
    await client.control('realtime/received', undefined, 'DELETE');
    // The message arrives while the agent's socket is down; it reaches them with the reconnect's reload.
    await client.control('realtime/drop', {});
    await client.control(`conversations/${id}/visitor-message`, { content: '断线时发来的消息' });
    await expect
      .poll(() => row(page, `visitor:${visitorId}`).textContent(), { timeout: 20_000 })
      .toContain('断线时发来的消息');
    await expect.poll(() => heardRead(client, id), { timeout: 15_000 }).toBe(true);
    expect(await row(page, `visitor:${visitorId}`).locator('.convUnread').count()).toBe(0);
  });

  it.each([
    ['排队', 'queue', { status: 'queue' }],
    ['最近', 'recent', { view: 'recent' }],
  ])(
    'keeps %s chosen after its list failed to load, shows no conversation of 聊天, and the retry loads it',
    async (label, name, query) => {
      // Lists over HTTP, where the server can be told to fail one.
      await client.control('realtime/capabilities', { capabilities: [] });
      const page = await openWorkbench(client);
      await chatHeader(page).waitFor({ timeout: 15_000 });
      await client.control('overrides', {
        method: 'GET',
        path: '/api/ondaro/conversations',
        query,
        status: 500,
        envelope: { ok: false, message: '服务暂不可用' },
        times: 1,
      });
      await tab(page, label).click();
      const retry = page.getByRole('button', { name: '同步失败，重试' });
      await retry.waitFor({ timeout: 15_000 });
      expect(await chatHeader(page).count()).toBe(0);
      await client.control('requests', undefined, 'DELETE');
      await retry.click();
      await retry.waitFor({ state: 'detached', timeout: 15_000 });
      // The button goes when the load starts; the server logs the request when it arrives.
      const loads = async () =>
        (await requests(client))
          .filter((request) => request.path === '/api/ondaro/conversations')
          .map((request) => request.query);
      await expect.poll(loads, { timeout: 15_000 }).toEqual([expect.objectContaining(query)]);
      expect(await page.evaluate(() => window.location.hash)).toContain(`tab=${name}`);
    },
  );

  it('asks nothing of a conversation it handed to a colleague, which leaves the list', async () => {
    // Over HTTP, where every read shows among the server's requests.
    await client.control('realtime/capabilities', { capabilities: [] });
    const { id, visitorId } = await conversationOfAgent02(client, '转走的访客');
    const page = await openWorkbench(client, `/workbench?tab=mine&conversationId=${id}`);
    await chatHeader(page).getByText('转走的访客').first().waitFor({ timeout: 15_000 });
    await client.control('requests', undefined, 'DELETE');
    await chatHeader(page).getByRole('button', { name: '转接' }).click();
    const dialog = page.getByRole('dialog', { name: '转接会话' });
    await dialog.locator('.ant-select').click();
    await page.locator('.ant-select-item-option').first().click();
    await dialog.getByRole('button', { name: '确认转接' }).click();
    await row(page, `visitor:${visitorId}`).waitFor({ state: 'detached', timeout: 15_000 });
    await expect.poll(() => page.evaluate(() => window.location.hash)).not.toContain(id);
    const reads = (await requests(client)).filter(
      (request) =>
        request.method === 'GET' &&
        (request.path === `/api/ondaro/conversations/${id}` || request.query.conversationId === id),
    );
    expect(reads).toEqual([]);
    expect(await page.evaluate(() => window.location.hash)).toContain('tab=mine');
  });

  it('keeps the open conversation unread after 设为未读, as the agent chose', async () => {
    const { id, visitorId } = await conversationOfAgent02(client, '留作未读的访客');
    const page = await openWorkbench(client, `/workbench?tab=mine&conversationId=${id}`);
    await chatHeader(page).getByText('留作未读的访客').first().waitFor({ timeout: 15_000 });
    await row(page, `visitor:${visitorId}`).click({ button: 'right' });
    await page.getByRole('menuitem', { name: '设为未读', exact: true }).click();
    const unread = row(page, `visitor:${visitorId}`).locator('.convUnread');
    await unread.waitFor({ timeout: 15_000 });
    // A later visitor message in another conversation makes the list draw again: the mark stays.
    const other = await conversationOfAgent02(client, '另一位访客');
    await client.control(`conversations/${other.id}/visitor-message`, { content: '你好' });
    await row(page, `visitor:${other.visitorId}`).waitFor({ timeout: 15_000 });
    expect(await unread.count()).toBe(1);
  });

  it('sends an emptied 邀评 text, and the thread shows the default invitation', async () => {
    const { id } = await conversationOfAgent02(client, '邀评访客');
    const page = await openWorkbench(client, `/workbench?tab=mine&conversationId=${id}`);
    await chatHeader(page).getByRole('button', { name: '邀评' }).click();
    const dialog = page.getByRole('dialog', { name: '发送邀评' });
    await dialog.locator('.ratingInviteTextarea').fill('');
    await dialog.getByRole('button', { name: '发送邀评' }).click();
    await page.locator('.ant-message-notice', { hasText: '邀评已发送' }).waitFor({ timeout: 15_000 });
    await page.getByText('客服邀请您对本次服务进行评价。').first().waitFor({ timeout: 15_000 });
  });
});
