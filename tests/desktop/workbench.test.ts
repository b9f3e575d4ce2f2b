import { describe, expect, it } from 'vitest';
import { DesktopApp } from './support/desktopApp';
import { DEMO_PASSWORD, serverSuite, signInByPassword } from './support/serverSuite';
import { OWNER, expectWorkKept, leaveWorkUnsent, railButton, retryAndCount } from '../support/unsentWork';

// The program embeds the web client built against VELMORA_TEST_API_PORT; the test server runs there.
const port = process.env.VELMORA_TEST_API_PORT;
const SCREENSHOTS = process.env.VELMORA_SCREENSHOT_DIR;

describe.skipIf(!port)('the workbench in the desktop program', () => {
  const suite = serverSuite(port!);

  it('shows the conversation list after sign-in and adds an arriving visitor to 排队', async () => {
    const app = await DesktopApp.start(suite.profile);
    const page = await app.mainPage();
    await signInByPassword(page, 'agent02');
    expect(await page.evaluate(() => window.location.hash)).toMatch(/^#\/workbench/);
    await page.locator('.sidePanel .convItem').first().waitFor();
    expect(await page.locator('.sidePanel [data-list-key^="visitor:"]').count()).toBeGreaterThan(0);
    if (SCREENSHOTS) await page.screenshot({ path: `${SCREENSHOTS}/desktop-workbench.png` });

    const data = await suite.control<{ id: string }>('visitors/arrive', { name: '桌面新访客' });
    await page.locator('.agent-filter-segmented .ant-segmented-item', { hasText: '排队' }).click();
    await page.locator(`.sidePanel [data-list-key="conversation:${data.id}"]`).waitFor();
  });

  it("opens a conversation's messages at the bottom and keeps the visitor's new message in view", async () => {
    const data = await suite.control<{ id: string; visitorId: string }>('visitors/arrive', { name: '桌面长对话' });
    await suite.control(`conversations/${data.id}/assign`, { agentId: 'a-1002' });
    for (let index = 1; index <= 30; index += 1) {
      await suite.control(`conversations/${data.id}/visitor-message`, { content: `桌面消息${index}` });
    }
    const app = await DesktopApp.start(suite.profile);
    const page = await app.mainPage();
    await page.getByText('账号密码登录').click();
    await page.getByPlaceholder('账号 / 邮箱 / 手机号').fill('agent02');
    await page.getByPlaceholder('请输入密码').fill(DEMO_PASSWORD);
    await page.locator('button[type=submit]').click();
    await page.locator(`.sidePanel [data-list-key="visitor:${data.visitorId}"]`).click();
    await page.locator('.bubble').getByText('桌面消息30', { exact: true }).waitFor();
    await suite.control(`conversations/${data.id}/visitor-message`, { content: '桌面新消息' });
    await page.locator('.bubble').getByText('桌面新消息', { exact: true }).waitFor();
    const distance = () =>
      page.locator('.chatBody').evaluate((body) => body.scrollHeight - body.clientHeight - body.scrollTop);
    await expect.poll(distance).toBeLessThanOrEqual(80);
    if (SCREENSHOTS) await page.screenshot({ path: `${SCREENSHOTS}/desktop-message-view.png` });
  });

  it('keeps a draft and a failed send across leaving the workbench, a reload and a restart; the retry stores the text once', async () => {
    const first = await DesktopApp.start(suite.profile);
    let page = await first.mainPage();
    await signInByPassword(page, OWNER.account);
    const left = await leaveWorkUnsent(page, suite.server.url);

    await railButton(page, '访客').click();
    await page.locator('.sidePanel').waitFor({ state: 'detached', timeout: 15_000 });
    await railButton(page, '会话').click();
    await expectWorkKept(page, left);
    await page.reload();
    await expectWorkKept(page, left);

    expect(await first.stop()).toEqual({ code: 0, signal: null });
    const second = await DesktopApp.start(suite.profile);
    page = await second.mainPage();
    await page.locator('.agentShell').waitFor({ timeout: 15_000 });
    await expectWorkKept(page, left);
    await retryAndCount(page, suite.server.url, left);
  });
});
