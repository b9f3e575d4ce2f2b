// @vitest-environment node
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient, type BuiltClient } from '../support/builtClient';

const AGENT = 'a-1002';
const ACTIVE = 'c-2006';

const tab = (page: Page, label: string) =>
  page.locator('.agent-filter-segmented .ant-segmented-item', { hasText: label });
const row = (page: Page, key: string) => page.locator(`.sidePanel [data-list-key="${key}"]`);
const panel = (page: Page) => page.locator('#workbench-detail-panel');

async function openWorkbench(client: BuiltClient, page: Page) {
  await signIn(client, page, 'agent02', '/workbench');
  await page.locator('.sidePanel .convItem').first().waitFor();
}

/** A REST call of an agent from a client of its own. */
async function asAgent<T = unknown>(
  client: BuiltClient,
  agentId: string,
  method: string,
  path: string,
  body?: unknown,
) {
  const { token } = await client.control<{ token: string }>('sessions', { agentId });
  const response = await fetch(`${client.url}/api/ondaro${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
  expect(response.status).toBe(200);
  return ((await response.json()) as { data: T }).data;
}

/** The row menu's item names, the menu closed again. */
async function menuItems(page: Page, key: string): Promise<string[]> {
  await row(page, key).click({ button: 'right' });
  const menu = page.locator('.ant-dropdown:not(.ant-dropdown-hidden) .ant-dropdown-menu-item');
  await menu.first().waitFor();
  const names = await menu.allTextContents();
  await page.keyboard.press('Escape');
  await page
    .locator('.ant-dropdown:not(.ant-dropdown-hidden)')
    .waitFor({ state: 'detached' })
    .catch(() => undefined);
  return names;
}

async function chooseMenuItem(page: Page, key: string, name: string) {
  await row(page, key).click({ button: 'right' });
  await page.getByRole('menuitem', { name, exact: true }).click();
}

async function confirmDialog(page: Page, title: string, button: string) {
  const dialog = page.locator('.ant-modal-confirm', { hasText: title });
  await dialog.getByRole('button', { name: button }).click();
  await dialog.waitFor({ state: 'detached' });
}

describe.skipIf(!builtClientPort)('workbench actions and detail panel', () => {
  const client = useBuiltClient();

  it("ends, moves to 最近 and deletes from 最近; the agent's other page follows each step", async () => {
    const arrived = await client.control<{ id: string; visitorId: string }>('visitors/arrive', { name: '访客乙' });
    await asAgent(client, AGENT, 'POST', `/conversations/${arrived.id}/claim`, {});
    const page = await client.newPage();
    await openWorkbench(client, page);
    const other = await client.pageBeside(page);
    await other.goto(`${client.url}/#/workbench`);
    const key = `visitor:${arrived.visitorId}`;
    await row(page, key).waitFor();
    await row(other, key).waitFor();

    await chooseMenuItem(page, key, '结束');
    await confirmDialog(page, '结束与「', '结束会话');
    await expect.poll(() => menuItems(other, key)).toContain('删除');

    await chooseMenuItem(page, key, '删除');
    await confirmDialog(page, '移到最近？', '删除');
    await row(other, key).waitFor({ state: 'detached' });

    await tab(page, '最近').click();
    await tab(other, '最近').click();
    await row(other, key).waitFor();
    await chooseMenuItem(page, key, '删除');
    await confirmDialog(page, '的最近记录？', '删除');
    await row(page, key).waitFor({ state: 'detached' });
    await row(other, key).waitFor({ state: 'detached' });
    // Three dialogs and two pages: more steps than the suite's usual test.
  }, 180_000);

  it('blocks and unblocks a visitor from the row menu, and the server keeps the block', async () => {
    const conversation = await asAgent<{ visitorId: string }>(client, AGENT, 'GET', `/conversations/${ACTIVE}`);
    const key = `visitor:${conversation.visitorId}`;
    const page = await client.newPage();
    await openWorkbench(client, page);
    await chooseMenuItem(page, key, '拉黑');
    await confirmDialog(page, '加入黑名单？', '加入黑名单');
    await expect.poll(() => menuItems(page, key)).toContain('取消拉黑');
    await page.reload();
    await row(page, key).waitFor();
    expect(await menuItems(page, key)).toContain('取消拉黑');
    await chooseMenuItem(page, key, '取消拉黑');
    await confirmDialog(page, '确认取消拉黑', '取消拉黑');
    await expect.poll(() => menuItems(page, key)).toContain('拉黑');
  });

  it('shows the visitor in the detail panel, saves a rename, and retries a failed ticket load', async () => {
    const conversation = await asAgent<{ visitorId: string }>(client, AGENT, 'GET', `/conversations/${ACTIVE}`);
    await asAgent(client, AGENT, 'POST', `/conversations/${ACTIVE}/tickets`, {
      title: '报价回访',
      content: '<p>五十台报价</p>',
      priority: 'high',
    });
    const page = await client.newPage();
    await openWorkbench(client, page);
    const key = `visitor:${conversation.visitorId}`;
    await row(page, key).click();
    const labels = panel(page).locator('dt');
    await expect
      .poll(() => labels.allTextContents())
      .toEqual(expect.arrayContaining(['渠道', '地区', 'SEO关键词', '搜索来源', '进站关键词']));

    await panel(page).getByRole('button', { name: '修改用户名' }).click();
    await panel(page).getByPlaceholder('输入用户名').fill('采购王经理');
    await panel(page).getByRole('button', { name: '保存用户名' }).click();
    await expect.poll(() => row(page, key).textContent()).toContain('采购王经理');

    await client.control('overrides', {
      method: 'GET',
      path: '/api/ondaro/tickets',
      status: 500,
      envelope: { ok: false, message: '工单服务暂不可用' },
      times: 1,
    });
    await panel(page).getByRole('tab', { name: '工单' }).click();
    await panel(page).getByText('工单服务暂不可用').waitFor();
    expect(await panel(page).getByText('共 0 个关联工单').count()).toBe(0);
    await panel(page).getByRole('button', { name: '重试' }).click();
    await panel(page).getByText('共 1 个关联工单').waitFor();
    await panel(page).getByText('报价回访').click();
    await page.locator('.ant-drawer', { hasText: '流转记录' }).getByText('五十台报价').waitFor();
  });

  it("edits the agent's remark with the 300-character counter", async () => {
    await asAgent(client, AGENT, 'POST', `/conversations/${ACTIVE}/notes`, { remark: '客户关注交期' });
    const conversation = await asAgent<{ visitorId: string }>(client, AGENT, 'GET', `/conversations/${ACTIVE}`);
    const page = await client.newPage();
    await openWorkbench(client, page);
    await row(page, `visitor:${conversation.visitorId}`).click();
    await panel(page).getByRole('tab', { name: '备注' }).click();
    await panel(page).getByText('客户关注交期').waitFor();
    await panel(page).getByRole('button', { name: '编辑' }).click();
    const dialog = page.getByRole('dialog', { name: '编辑会话备注' });
    await dialog.getByLabel('会话备注').fill('交期两周😀');
    expect(await dialog.getByTestId('remark-count').textContent()).toBe('6 / 300');
    await dialog.getByRole('button', { name: '保存修改' }).click();
    await dialog.waitFor({ state: 'hidden' });
    await panel(page).getByText('交期两周😀').waitFor();
  });

  it('creates a ticket from the tickets tab and writes a new remark with the counter', async () => {
    const arrived = await client.control<{ id: string; visitorId: string }>('visitors/arrive', { name: '访客丙' });
    await asAgent(client, AGENT, 'POST', `/conversations/${arrived.id}/claim`, {});
    const page = await client.newPage();
    await openWorkbench(client, page);
    await row(page, `visitor:${arrived.visitorId}`).click();

    await panel(page).getByRole('tab', { name: '工单' }).click();
    await panel(page).getByText('暂无关联工单').waitFor();
    await panel(page).getByRole('button', { name: '创建工单' }).click();
    const create = page.getByRole('dialog', { name: '创建工单' });
    expect(await create.getByLabel('工单标题').inputValue()).toBe('访客丙 的会话跟进');
    const content = create.getByRole('textbox', { name: '工单内容' });
    await content.fill('  ');
    expect(await create.getByRole('button', { name: '创建工单' }).isDisabled()).toBe(true);
    // The content is rich text: a bold word and a list item.
    await content.fill('报价单');
    await page.keyboard.press('End');
    await create.getByRole('button', { name: '加粗' }).click();
    await page.keyboard.type('加急');
    await create.getByRole('button', { name: '加粗' }).click();
    await page.keyboard.press('Enter');
    await create.getByRole('button', { name: '无序列表' }).click();
    await page.keyboard.type('五十台');
    await create.getByRole('combobox', { name: '负责人' }).fill('售后');
    await page.locator('.ant-select-item-option', { hasText: '陈默' }).click();
    await create.getByRole('button', { name: '创建工单' }).click();
    await create.waitFor({ state: 'hidden' });
    await panel(page).getByText('共 1 个关联工单').waitFor();
    const [ticket] = await asAgent<Record<string, unknown>[]>(
      client,
      'a-1001',
      'GET',
      `/tickets?visitorId=${arrived.visitorId}`,
    );
    expect(ticket).toMatchObject({
      title: '访客丙 的会话跟进',
      content: expect.stringMatching(/报价单<b>加急<\/b>.*<ul><li>五十台<\/li><\/ul>/),
      priority: 'normal',
      assignedAgentId: 'a-1003',
      conversationId: arrived.id,
    });

    await panel(page).getByRole('tab', { name: '备注' }).click();
    await panel(page).getByRole('button', { name: '添加会话备注' }).click();
    const remark = page.getByRole('dialog', { name: '新增会话备注' });
    expect(await remark.getByRole('button', { name: '保存备注' }).isDisabled()).toBe(true);
    await remark.getByLabel('会话备注').fill('😀'.repeat(151));
    expect(await remark.getByTestId('remark-count').textContent()).toBe('300 / 300');
    await remark.getByLabel('会话备注').fill('客户要求周五前回电😀');
    expect(await remark.getByTestId('remark-count').textContent()).toBe('11 / 300');
    await remark.getByRole('button', { name: '保存备注' }).click();
    await remark.waitFor({ state: 'hidden' });
    await panel(page).getByText('客户要求周五前回电😀').waitFor();
  });

  it('pages through the visitor trail by cursor', async () => {
    const conversation = await asAgent<{ visitorId: string }>(client, AGENT, 'GET', `/conversations/${ACTIVE}`);
    const path = `/api/ondaro/visitors/${conversation.visitorId}/timeline`;
    const event = (id: string, eventName: string, pageUrl?: string) => ({
      id,
      eventName,
      pageUrl,
      createdAt: new Date().toISOString(),
    });
    await client.control('overrides', {
      method: 'GET',
      path,
      query: { cursor: 'page-2' },
      envelope: { ok: true, data: { items: [event('e-3', 'rating.submitted')], hasMore: false } },
    });
    await client.control('overrides', {
      method: 'GET',
      path,
      envelope: {
        ok: true,
        data: {
          items: [event('e-1', 'page.view', 'https://shop.example/p/1'), event('e-2', 'chat.opened')],
          hasMore: true,
          nextCursor: 'page-2',
        },
      },
    });
    const page = await client.newPage();
    await openWorkbench(client, page);
    await row(page, `visitor:${conversation.visitorId}`).click();
    await panel(page).getByRole('button', { name: '查看访客轨迹' }).click();
    const dialog = page.getByRole('dialog', { name: '访客轨迹' });
    await dialog.getByText('打开聊天窗口').waitFor();
    await dialog.getByText('shop.example/p/1').first().waitFor();
    await dialog.getByRole('button', { name: '加载更多轨迹' }).click();
    await dialog.getByText('提交评价').waitFor();
    expect(await dialog.getByRole('button', { name: '加载更多轨迹' }).count()).toBe(0);
    const requests = await client.control<{ method: string; path: string; query?: Record<string, string> }[]>(
      'requests',
      undefined,
      'GET',
    );
    const pages = requests.filter((request) => request.path === path);
    expect(pages.map((request) => request.query?.cursor ?? '')).toEqual(expect.arrayContaining(['', 'page-2']));
  });

  it('keeps a visitor name set here after 结束, in the 移到最近 and 最近 dialogs, in 最近 and after a reload', async () => {
    const arrived = await client.control<{ id: string; visitorId: string }>('visitors/arrive', { name: '原名访客' });
    await asAgent(client, AGENT, 'POST', `/conversations/${arrived.id}/claim`, {});
    const page = await client.newPage();
    await openWorkbench(client, page);
    const key = `visitor:${arrived.visitorId}`;
    const name = () => row(page, key).locator('.copyableText').first().textContent();
    await chooseMenuItem(page, key, '修改用户名称');
    const rename = page.getByRole('dialog', { name: '修改用户名称' });
    await rename.getByPlaceholder('请输入用户名称').fill('改过名的访客');
    await rename.getByRole('button', { name: '保存' }).click();
    await rename.waitFor({ state: 'hidden' });
    await expect.poll(name).toContain('改过名的访客');

    await chooseMenuItem(page, key, '结束');
    await confirmDialog(page, '结束与「改过名的访客」', '结束会话');
    await expect.poll(() => menuItems(page, key)).toContain('删除');
    expect(await name()).toContain('改过名的访客');
    await chooseMenuItem(page, key, '删除');
    await confirmDialog(page, '将「改过名的访客」移到最近？', '删除');
    await tab(page, '最近').click();
    await expect.poll(name).toContain('改过名的访客');
    await page.reload();
    await expect.poll(name, { timeout: 15_000 }).toContain('改过名的访客');
    await chooseMenuItem(page, key, '删除');
    await page.locator('.ant-modal-confirm', { hasText: '确认删除「改过名的访客」的最近记录？' }).waitFor();
  }, 120_000);

  it('locks the 移到最近 dialog while its request runs: 取消 disabled, Escape ignored', async () => {
    const arrived = await client.control<{ id: string; visitorId: string }>('visitors/arrive', { name: '慢移访客' });
    await asAgent(client, AGENT, 'POST', `/conversations/${arrived.id}/claim`, {});
    await asAgent(client, AGENT, 'POST', `/conversations/${arrived.id}/close`, {});
    // Over HTTP, where the server can be told to answer late.
    await client.control('realtime/capabilities', { capabilities: [] });
    await client.control('overrides', {
      method: 'POST',
      path: '/api/ondaro/conversations/chat/archive',
      status: 503,
      delayMs: 1_500,
      times: 1,
    });
    const page = await client.newPage();
    await openWorkbench(client, page);
    const key = `visitor:${arrived.visitorId}`;
    await chooseMenuItem(page, key, '删除');
    const dialog = page.locator('.ant-modal-confirm', { hasText: '移到最近？' });
    const cancel = dialog.getByRole('button', { name: '取消' });
    await dialog.getByRole('button', { name: '删除' }).click();
    await expect.poll(() => cancel.isDisabled()).toBe(true);
    await page.keyboard.press('Escape');
    await page.locator('.ant-message-notice', { hasText: '测试指定的状态 503' }).waitFor({ timeout: 15_000 });
    expect(await dialog.isVisible()).toBe(true);
    await expect.poll(() => cancel.isDisabled()).toBe(false);
    await dialog.getByRole('button', { name: '删除' }).click();
    await dialog.waitFor({ state: 'detached', timeout: 15_000 });
    await row(page, key).waitFor({ state: 'detached' });
  });

  it('deleting the selected row from 最近 shows "正在删除..." and selects the next row, named in the address', async () => {
    const ids: string[] = [];
    for (const name of ['最近甲', '最近乙']) {
      const { id } = await client.control<{ id: string }>('visitors/arrive', { name });
      await asAgent(client, AGENT, 'POST', `/conversations/${id}/claim`, {});
      await asAgent(client, AGENT, 'POST', `/conversations/${id}/close`, {});
      ids.push(id);
    }
    await asAgent(client, AGENT, 'POST', '/conversations/chat/archive', { conversationIds: ids });
    await client.control('overrides', {
      method: 'POST',
      path: '/api/ondaro/conversations/recent/hide',
      delayMs: 1_000,
      times: 1,
    });
    const page = await client.newPage();
    await signIn(client, page, 'agent02', '/workbench?tab=recent');
    const rows = page.locator('.sidePanel .convItem');
    await expect.poll(() => rows.count(), { timeout: 15_000 }).toBeGreaterThan(1);
    const keys = await page
      .locator('.sidePanel [data-list-key]')
      .evaluateAll((found) => found.map((element) => element.getAttribute('data-list-key') ?? ''));
    const [first, second] = keys;
    await row(page, first!).click();
    await chooseMenuItem(page, first!, '删除');
    await page.locator('.ant-modal-confirm', { hasText: '的最近记录？' }).getByRole('button', { name: '删除' }).click();
    await page.locator('.ant-message-notice', { hasText: '正在删除...' }).waitFor({ timeout: 15_000 });
    await row(page, first!).waitFor({ state: 'detached', timeout: 15_000 });
    await expect.poll(() => row(page, second!).getAttribute('class')).toContain('convItemActive');
    await expect.poll(() => page.evaluate(() => window.location.hash)).toMatch(/tab=recent&conversationId=./);
  });
});
