// @vitest-environment node
import type { Locator, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient, type BuiltClient } from '../support/builtClient';
import { showSettingsTab, shownTabPane } from '../support/settingsPage';
import { pcmWav } from '../support/wavFile';

interface RequestRecord {
  method: string;
  path: string;
  body: string;
}

async function openTab(client: BuiltClient, tab: 'notify' | 'welcome', account: string): Promise<Page> {
  const page = await client.newPage();
  await signIn(client, page, account);
  await client.control('requests', undefined, 'DELETE');
  await showSettingsTab(page, tab === 'notify' ? '消息通知' : '欢迎语');
  return page;
}

const sent = async (client: BuiltClient, method: string, path: string) =>
  (await client.control<RequestRecord[]>('requests', undefined, 'GET'))
    .filter((request) => request.method === method && request.path === path)
    .map((request) => JSON.parse(request.body) as Record<string, unknown>);

const stored = (page: Page, key: string) =>
  page.evaluate((name) => JSON.parse(localStorage.getItem(name) ?? 'null') as unknown, key);

/** Opens the link row of a welcome card, links "活动" to the activity page and waits for the link. */
async function addLink(welcomeCard: Locator) {
  await welcomeCard.getByRole('button', { name: '插入或编辑链接' }).click();
  await welcomeCard.getByLabel('链接显示文字').fill('活动');
  await welcomeCard.getByLabel('链接地址').fill('www.velmora.cn/activity');
  await welcomeCard.getByLabel('链接地址').press('Enter');
  await welcomeCard.locator('a[href="https://www.velmora.cn/activity"]').waitFor({ timeout: 15_000 });
}

const toast = (page: Page, text: string) => page.locator('.ant-message-notice').filter({ hasText: text }).waitFor();

const openSelect = (page: Page, name: string) => page.locator(`div.ant-select[aria-label="${name}"]`).click();

async function choose(page: Page, select: string, option: string) {
  await openSelect(page, select);
  await page.locator('.ant-select-item-option').filter({ hasText: option }).click();
}

/** A WAV of 44 header bytes and 4 silent samples: about the smallest file the sound checks accept. */
const wavFile = () => pcmWav([0, 0, 0, 0]);

const NOTIFY = '/api/ondaro/settings/notify';
const WELCOME = '/api/ondaro/settings/welcome-messages';

describe.skipIf(!builtClientPort)('settings notification tab', () => {
  const client = useBuiltClient();

  it.each([
    ['accepted', undefined, '通知设置已保存', true],
    ['refused', { ok: false, message: '通知设置暂不可用' }, '通知设置暂不可用', false],
    ['answered for other switches', { ok: true, data: { desktop: true } }, '通知设置保存结果不匹配，请重新加载', false],
  ])(
    'a save the server %s stores the switches and sounds on this device only then',
    async (_name, envelope, text, kept) => {
      const page = await openTab(client, 'notify', 'agent02');
      if (envelope) await client.control('overrides', { method: 'PATCH', path: NOTIFY, envelope });
      await page.getByRole('switch', { name: '桌面通知' }).click();
      await page.getByRole('switch', { name: '客户消息提示音开关' }).click();
      await choose(page, '进入排队提示音', '短铃提醒');
      await page.getByRole('button', { name: '保存' }).click();
      await toast(page, text);
      expect(await sent(client, 'PATCH', NOTIFY)).toEqual([
        { desktop: false, queueAlert: true, newVisitorSound: true, messageSound: false, queueSound: true },
      ]);
      const preferences = await stored(page, 'ondaro:message-notice-preferences');
      const selections = await stored(page, 'ondaro:notice-sound-selections:v1');
      if (kept) {
        expect(preferences).toMatchObject({ desktop: false, messageSound: false, queueAlert: true });
        expect(selections).toEqual({ queue: 'queue-chime' });
      } else {
        expect([preferences, selections]).toEqual([null, null]);
        // The choices stay pending for another try.
        await expect(shownTabPane(page).locator('.ant-select-selection-item').nth(2).textContent()).resolves.toBe(
          '短铃提醒',
        );
      }
    },
  );

  it('a custom sound is checked when picked and stored with the save', async () => {
    const page = await openTab(client, 'notify', 'agent02');
    const queueUpload = shownTabPane(page).locator('input[type=file]').nth(2);
    await queueUpload.setInputFiles({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('x') });
    await toast(page, '仅支持 MP3 或 WAV 提示音文件');
    await queueUpload.setInputFiles({ name: 'big.wav', mimeType: 'audio/wav', buffer: Buffer.alloc(2097153) });
    await toast(page, '提示音文件不能超过 2MB');
    await queueUpload.setInputFiles({ name: 'fake.mp3', mimeType: 'audio/mpeg', buffer: Buffer.alloc(64) });
    await toast(page, '文件不是有效的 MP3 音频');
    await queueUpload.setInputFiles({ name: 'ding.wav', mimeType: 'audio/wav', buffer: wavFile() });
    await shownTabPane(page).locator('.ant-select-selection-item').filter({ hasText: '自定义：ding.wav' }).waitFor();
    expect(await stored(page, 'ondaro:custom-notice-sound-names')).toBeNull();
    await page.getByRole('button', { name: '保存' }).click();
    await toast(page, '通知设置已保存');
    expect(await stored(page, 'ondaro:custom-notice-sound-names')).toEqual({ queue: 'ding.wav' });
    expect(await stored(page, 'ondaro:notice-sound-selections:v1')).toEqual({ queue: 'custom' });
    // Back to the preset: the stored file stays offered.
    await page.getByRole('button', { name: '恢复默认' }).click();
    await openSelect(page, '进入排队提示音');
    await page.locator('.ant-select-item-option').filter({ hasText: '自定义：ding.wav' }).waitFor();
  });
});

describe.skipIf(!builtClientPort)('settings welcome messages tab', () => {
  const client = useBuiltClient();
  const card = (page: Page, index: number) => page.locator(`[data-welcome-index="${index}"]`);

  it('checks the list before it is sent, saves it, and refuses an answer for another style', async () => {
    const page = await openTab(client, 'welcome', 'owner01');
    await page.getByRole('button', { name: '添加欢迎语（2/4）' }).click();
    await card(page, 2).getByRole('textbox', { name: '欢迎语内容' }).click();
    await page.keyboard.type('第三条');
    await page.getByLabel('第 2 条发送间隔').fill('');
    await page.getByRole('button', { name: '保存欢迎语' }).click();
    await toast(page, '第 2 条欢迎语的间隔需为 1–600 秒的整数');
    expect(await sent(client, 'PUT', WELCOME)).toEqual([]);

    const imageInput = card(page, 0).locator('input[type=file]');
    await imageInput.setInputFiles({ name: 'a.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF') });
    await toast(page, '请选择 JPG、PNG、GIF 或 WebP 图片');
    const png = Buffer.from(
      'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==',
      'base64',
    );
    await imageInput.setInputFiles({ name: 'dot.png', mimeType: 'image/png', buffer: png });
    await card(page, 0).locator('img[alt="dot.png"]').waitFor();

    await page.getByLabel('第 2 条发送间隔').fill('5');
    await page.getByRole('button', { name: '保存欢迎语' }).click();
    await toast(page, '欢迎语已保存');
    const [body] = await sent(client, 'PUT', WELCOME);
    const messages = body?.messages as { content: string; delaySeconds: number; messageType: string }[];
    expect(messages.map((message) => [message.messageType, message.delaySeconds])).toEqual([
      ['message', 0],
      ['message', 5],
      ['message', 1],
    ]);
    expect(messages[0]?.content).toMatch(
      /<img src="http:\/\/127\.0\.0\.1:\d+\/uploads\/files\/\w+\/dot\.png" alt="dot\.png">/,
    );
    expect(messages[2]?.content).toBe('<p>第三条</p>');
    await page.getByText('已设置 3 条个人欢迎语').waitFor();

    await client.control('overrides', {
      method: 'PUT',
      path: WELCOME,
      envelope: { ok: true, data: { styleId: 'style-corvane', messages: [], usingMerchantDefault: false } },
    });
    await page.getByRole('button', { name: '保存欢迎语' }).click();
    await toast(page, '欢迎语风格不匹配，请重新加载');
    await expect(card(page, 2).textContent()).resolves.toContain('第三条');
  });

  it('formats through the toolbar: marks, alignment, a colour for the whole message, lists and a link', async () => {
    const page = await openTab(client, 'welcome', 'owner01');
    const first = card(page, 0);
    const tool = (name: string) => first.getByRole('button', { name });
    await first.getByRole('textbox', { name: '欢迎语内容' }).click();
    await page.keyboard.press('Control+A');
    await tool('加粗').click();
    await tool('居中').click();
    await expect.poll(() => tool('加粗').getAttribute('aria-pressed'), { timeout: 15_000 }).toBe('true');
    await expect.poll(() => tool('居中').getAttribute('aria-pressed'), { timeout: 15_000 }).toBe('true');
    await page.keyboard.press('End');
    await expect.poll(() => tool('清除选中格式').isDisabled(), { timeout: 15_000 }).toBe(true);
    // Nothing selected: the colour goes to the whole message.
    await first.getByLabel('文字颜色').fill('#c81e1e');
    await tool('有序列表').click();
    await page.keyboard.press('End');
    await addLink(first);

    await page.getByRole('button', { name: '保存欢迎语' }).click();
    await toast(page, '欢迎语已保存');
    const [body] = await sent(client, 'PUT', WELCOME);
    const content = (body?.messages as { content: string }[])[0]?.content;
    expect(content).toMatch(/^<ol><li>/);
    expect(content).toContain(
      '<p style="text-align: center"><span style="color: rgb(200, 30, 30)"><strong>我是林晓，很高兴为您服务。</strong></span>',
    );
    expect(content).toContain('<a href="https://www.velmora.cn/activity" target="_blank" rel="noreferrer">活动</a>');
  });

  it('a colour for the whole message leaves the cursor where it was, so a link typed next keeps the text', async () => {
    const page = await openTab(client, 'welcome', 'owner01');
    const first = card(page, 0);
    await first.getByRole('textbox', { name: '欢迎语内容' }).click();
    await page.keyboard.press('End');
    await first.getByLabel('文字颜色').fill('#c81e1e');
    // Straight to the link: no key or click puts the cursor back first.
    await addLink(first);

    await page.getByRole('button', { name: '保存欢迎语' }).click();
    await toast(page, '欢迎语已保存');
    const [body] = await sent(client, 'PUT', WELCOME);
    const content = (body?.messages as { content: string }[])[0]?.content ?? '';
    expect(content).toContain('我是林晓，很高兴为您服务。');
    expect(content).toContain('<span style="color: rgb(200, 30, 30)">');
    expect(content).toContain('>活动</a>');
  });

  it('switches to the merchant-wide messages and back, keeping unsaved edits; a wrong mode answer fails', async () => {
    const page = await openTab(client, 'welcome', 'owner01');
    await card(page, 0).getByRole('textbox', { name: '欢迎语内容' }).click();
    await page.keyboard.press('End');
    await page.keyboard.type('（未保存）');
    await client.control('overrides', {
      method: 'PATCH',
      path: `${WELCOME}/mode`,
      times: 1,
      envelope: { ok: true, data: { styleId: 'style-default', messages: [], usingMerchantDefault: false } },
    });
    await page.getByRole('button', { name: '使用团队统一欢迎语' }).click();
    await toast(page, '欢迎语来源切换失败，请重新加载');
    await page.getByRole('button', { name: '使用团队统一欢迎语' }).click();
    await toast(page, '已使用团队统一欢迎语');
    await page.getByText('你的个人欢迎语已保留，切回后可继续使用和编辑。').waitFor();
    await page.getByRole('button', { name: '使用个人欢迎语' }).click();
    await toast(page, '已使用个人欢迎语');
    await expect(card(page, 0).textContent()).resolves.toContain('很高兴为您服务。（未保存）');
    expect(await sent(client, 'PUT', WELCOME)).toEqual([]);
  });
});
