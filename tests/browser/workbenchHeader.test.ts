// @vitest-environment node
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient, type BuiltClient } from '../support/builtClient';

const AGENT = 'a-1002';
const ACTIVE = 'c-2006';

const header = (page: Page) => page.locator('.chatHeader');
const row = (page: Page, visitorId: string) => page.locator(`.sidePanel [data-list-key="visitor:${visitorId}"]`);
const editor = (page: Page) => page.getByRole('textbox', { name: '消息输入框' });

async function openWorkbench(client: BuiltClient, page: Page, query = '') {
  await signIn(client, page, 'agent02', `/workbench${query}`);
  await page.locator('.sidePanel .convItem').first().waitFor();
}

/** The conversation as the server keeps it, read with a session of the agent's own. */
async function serverConversation(client: BuiltClient, id: string, agentId = AGENT) {
  const { token } = await client.control<{ token: string }>('sessions', { agentId });
  const response = await fetch(`${client.url}/api/ondaro/conversations/${id}`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  return ((await response.json()) as { data: { status: string; assignedAgentId: string; visitorId: string } }).data;
}

describe.skipIf(!builtClientPort)('chat header and composer actions', () => {
  const client = useBuiltClient();

  it('claims a queued conversation from the header, then transfers it to a colleague', async () => {
    const arrived = await client.control<{ id: string; visitorId: string }>('visitors/arrive', { name: '访客丁' });
    const page = await client.newPage();
    await openWorkbench(client, page, '?tab=queue');
    await page.locator(`.sidePanel [data-list-key="conversation:${arrived.id}"]`).click();
    await header(page).getByText('排队待接入').waitFor();
    // Nobody may transfer or invite before the claim.
    expect(await header(page).getByRole('button', { name: '转接' }).isDisabled()).toBe(true);
    await header(page).getByRole('button', { name: '接入' }).click();
    await page.locator('.systemMsg', { hasText: '当前坐席已接入会话' }).waitFor();
    await expect.poll(async () => (await serverConversation(client, arrived.id)).assignedAgentId).toBe(AGENT);
    await header(page).getByText('会话中').waitFor();

    await header(page).getByRole('button', { name: '转接' }).click();
    const dialog = page.getByRole('dialog', { name: '转接会话' });
    await dialog.locator('.ant-select').click();
    await page.locator('.ant-select-item-option', { hasText: '陈默' }).click();
    await dialog.getByRole('button', { name: '确认转接' }).click();
    await page.getByText('转接成功').waitFor();
    expect((await serverConversation(client, arrived.id, 'a-1003')).assignedAgentId).toBe('a-1003');
  });

  it('sends the draft, then ends the conversation with the ids just delivered', async () => {
    // Over REST, so that the request log shows the close and its guards.
    await client.control('realtime/capabilities', { capabilities: [] });
    const page = await client.newPage();
    const { visitorId } = await serverConversation(client, ACTIVE);
    await openWorkbench(client, page);
    await row(page, visitorId).click();
    await expect.poll(() => editor(page).getAttribute('aria-disabled')).toBe('false');
    await editor(page).click();
    await page.keyboard.type('报价已发您邮箱，再见');
    await page.getByRole('button', { name: /发送/ }).hover();
    await page.getByRole('menuitem', { name: '发送并关闭' }).click();
    const confirm = page.locator('.ant-modal-confirm', { hasText: '发送当前内容并结束' });
    await confirm.getByRole('button', { name: '发送并结束' }).click();
    await confirm.waitFor({ state: 'detached' });
    await expect.poll(async () => (await serverConversation(client, ACTIVE)).status).toBe('closed');
    await page.locator('.bubble', { hasText: '报价已发您邮箱，再见' }).waitFor();
    const requests = await client.control<{ path: string; body: string }[]>('requests', undefined, 'GET');
    const sent = requests.find((request) => request.path.endsWith(`/conversations/${ACTIVE}/messages`));
    const close = requests.find((request) => request.path.endsWith(`/conversations/${ACTIVE}/close`));
    expect(requests.indexOf(sent!)).toBeLessThan(requests.indexOf(close!));
    const guards = JSON.parse(close!.body) as { requiredDeliveredMessageIds: string[] };
    expect(guards).toMatchObject({ guardLastVisitorMessage: true, expectedLastVisitorMessageAt: expect.any(String) });
    expect(guards.requiredDeliveredMessageIds).toHaveLength(1);
    await header(page).getByText('只读历史').waitFor();
  });

  it('narrows the chat history by type and keyword from the composer', async () => {
    await client.control(`conversations/${ACTIVE}/visitor-message`, { content: '发票抬头写公司全称' });
    const page = await client.newPage();
    const { visitorId } = await serverConversation(client, ACTIVE);
    await openWorkbench(client, page);
    await row(page, visitorId).click();
    await page.getByRole('button', { name: '聊天记录' }).click();
    const drawer = page.locator('.ant-drawer', { hasText: '聊天记录' });
    const entries = drawer.locator('[data-history-message]');
    await drawer.getByText('发票抬头写公司全称').waitFor();
    const all = await entries.count();
    await drawer.getByPlaceholder('搜索聊天内容、语音、文件名、链接').fill('发票');
    await drawer.getByRole('button', { name: '搜索' }).click();
    await expect.poll(() => entries.count()).toBe(1);
    await drawer.locator('.historyMatch', { hasText: '发票' }).waitFor();
    await drawer.locator('.ant-segmented-item', { hasText: '图片' }).click();
    await drawer.getByText('没有匹配记录').waitFor();
    await drawer.locator('.ant-segmented-item', { hasText: '全部' }).click();
    await drawer.getByPlaceholder('搜索聊天内容、语音、文件名、链接').fill('');
    await drawer.getByRole('button', { name: '搜索' }).click();
    await expect.poll(() => entries.count()).toBe(all);
  });
});
