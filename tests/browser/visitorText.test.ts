// @vitest-environment node
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient, type BuiltClient } from '../support/builtClient';

const AGENT = 'a-1002';
const WAIT = { timeout: 20_000 };

const TYPED = ['我的邮箱是<abc@qq.com>请回复', '价格 a<b 且 c>d 对吗', '<b>粗体</b>写法'];

async function visitor(client: BuiltClient, name: string) {
  const arrived = await client.control<{ id: string; visitorId: string }>('visitors/arrive', { name });
  await client.control(`conversations/${arrived.id}/assign`, { agentId: AGENT });
  return arrived;
}

const say = (client: BuiltClient, id: string, body: object) =>
  client.control(`conversations/${id}/visitor-message`, body);

const openRow = (page: Page, visitorId: string) =>
  page.locator(`.sidePanel [data-list-key="visitor:${visitorId}"]`).click();

describe.skipIf(!builtClientPort)('what visitors write', () => {
  const client = useBuiltClient();

  it('shows typed text as typed and rich text as rich; a file name reads in written order', async () => {
    const { id, visitorId } = await visitor(client, '写字的访客');
    for (const content of TYPED) await say(client, id, { content });
    await say(client, id, { contentHtml: '<i>斜体</i> &lt;u&gt;' });
    await say(client, id, {
      messageType: 'file',
      attachments: [
        { id: 'f-1', name: '照片\u202egpj.exe', mimeType: 'application/octet-stream', size: 10, url: '/f' },
      ],
    });
    await say(client, id, {
      messageType: 'image',
      attachments: [{ id: 'f-2', name: 'x.png', mimeType: 'image/png', size: 10, url: 'javascript:alert(1)' }],
    });
    const page = await client.newPage();
    await signIn(client, page, 'agent02', '/workbench');
    await openRow(page, visitorId);
    const bubbles = page.locator('.chatBody .bubble');
    await page.locator('.chatBody .fileBubble bdi', { hasText: '照片gpj.exe' }).waitFor(WAIT);
    for (const content of TYPED) {
      await bubbles.getByText(content, { exact: true }).waitFor(WAIT);
    }
    expect(await bubbles.locator('b').count()).toBe(0);
    await bubbles.locator('i', { hasText: '斜体' }).waitFor(WAIT);
    await bubbles.getByText('斜体 <u>').waitFor(WAIT);
    // The image's address is no http(s) one: no element loads it.
    await bubbles.getByText('图片暂无法预览').waitFor(WAIT);
    expect(await page.locator('.chatBody img[src^="javascript:"]').count()).toBe(0);
  });

  it('says nothing of a count or of older pages while the messages failed to load', async () => {
    // Over REST, where the answer can be made to fail.
    await client.control('realtime/capabilities', { capabilities: [] });
    const { id, visitorId } = await visitor(client, '加载失败的访客');
    await say(client, id, { content: '在吗' });
    await client.control('overrides', {
      method: 'GET',
      path: '/api/ondaro/messages',
      query: { conversationId: id },
      status: 500,
      envelope: { ok: false, message: '消息服务暂不可用' },
    });
    const page = await client.newPage();
    await signIn(client, page, 'agent02', '/workbench');
    await openRow(page, visitorId);
    await page.getByText('消息加载失败').waitFor(WAIT);
    expect(await page.locator('.chatHeader').getByText('条消息').count()).toBe(0);
    expect(await page.getByText('上滑加载更多').count()).toBe(0);
    await client.control('overrides', undefined, 'DELETE');
    await page.getByRole('button', { name: '重新加载消息' }).click();
    await page.locator('.chatBody .bubble').getByText('在吗', { exact: true }).waitFor(WAIT);
    await page.locator('.chatHeader').getByText('1 条消息').waitFor(WAIT);
    expect(await page.getByText('消息加载失败').count()).toBe(0);
  });
});
