// @vitest-environment node
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, DEMO_PASSWORD, signInWithPassword, useBuiltClient } from '../support/builtClient';

const OWNER_PHONE = '13800000001';

interface RequestRecord {
  method: string;
  path: string;
  body: string;
}

const hashOf = (page: Page) => page.evaluate(() => window.location.hash);
const storageOf = (page: Page, key: string) => page.evaluate((name) => localStorage.getItem(name), key);

describe.skipIf(!builtClientPort)('login page', () => {
  const client = useBuiltClient();

  const openLogin = async (suffix = '#/login') => {
    const page = await client.newPage();
    await page.goto(`${client.url}/${suffix}`);
    await page.locator('.loginCard').waitFor();
    return page;
  };
  const codeButton = (page: Page) => page.locator('.loginCodeButton');
  const submit = (page: Page) => page.locator('button[type=submit]');
  const fieldError = (page: Page) => page.locator('.loginFieldError');

  it('checks the SMS fields, fills the development code, counts down and signs in', async () => {
    await client.control('sms', { devCode: true });
    const page = await openLogin();
    expect(await page.getByRole('heading').textContent()).toBe('欢迎回来 \u{1F44B}');

    await codeButton(page).click();
    await expect.poll(() => fieldError(page).allTextContents()).toEqual(['请输入手机号']);
    await page.getByPlaceholder('请输入手机号').fill('12345');
    await expect.poll(() => fieldError(page).allTextContents()).toEqual(['请输入正确的 11 位手机号']);
    await submit(page).click();
    await expect
      .poll(() => fieldError(page).allTextContents())
      .toEqual(['请输入正确的 11 位手机号', '请输入短信验证码']);
    await page.getByPlaceholder('请输入验证码').fill('12');
    await expect.poll(() => fieldError(page).nth(1).textContent()).toBe('请输入 6 位数字验证码');

    await page.getByPlaceholder('请输入手机号').fill(OWNER_PHONE);
    await codeButton(page).click();
    await page.getByText('本地验证码已自动填入').waitFor();
    await expect.poll(() => codeButton(page).textContent()).toMatch(/^(60|59)s 后重发$/);
    expect(await codeButton(page).isDisabled()).toBe(true);
    const { code } = await client.control<{ code: string }>(`sms-codes/${OWNER_PHONE}`, undefined, 'GET');
    await expect.poll(() => page.getByPlaceholder('请输入验证码').inputValue()).toBe(code);
    // The filled-in code clears the code field's message; nothing else is flagged.
    expect(await fieldError(page).count()).toBe(0);

    await submit(page).click();
    await page.locator('.agentShell').waitFor();
    expect(await hashOf(page)).toBe('#/workbench');
  });

  it('signs in with a code the phone received, after a wrong one', async () => {
    await client.control('sms', { devCode: false });
    const page = await openLogin();
    await page.getByPlaceholder('请输入手机号').fill(OWNER_PHONE);
    await codeButton(page).click();
    await page.getByText('验证码已发送').waitFor();
    await expect.poll(() => page.getByPlaceholder('请输入验证码').inputValue()).toBe('');
    const { code } = await client.control<{ code: string }>(`sms-codes/${OWNER_PHONE}`, undefined, 'GET');

    await page.getByPlaceholder('请输入验证码').fill(code === '000000' ? '111111' : '000000');
    await submit(page).click();
    await expect.poll(() => page.locator('.loginError').textContent()).toBe('验证码错误或已过期');
    await page.getByPlaceholder('请输入验证码').fill(code);
    await expect.poll(() => page.locator('.loginError').count()).toBe(0);
    await submit(page).click();
    await page.locator('.agentShell').waitFor();
  });

  it('chooses between the accounts of one login and remembers the password for the next visit', async () => {
    const page = await openLogin();
    await page.getByText('账号密码登录').click();
    await page.getByPlaceholder('账号 / 邮箱 / 手机号').fill('  wanglei ');
    await page.getByPlaceholder('请输入密码').fill(DEMO_PASSWORD);
    await page.getByText('记住密码').click();
    await submit(page).click();

    const dialog = page.getByRole('dialog', { name: '选择登录商户' });
    await expect
      .poll(() => dialog.textContent())
      .toContain('共 2 个可登录商户，主账号已优先显示，点击卡片直接进入工作台。');
    const cards = dialog.locator('.choiceCard');
    await expect.poll(() => cards.count()).toBe(2);
    await expect.poll(() => cards.nth(1).textContent()).toContain('服务受限');
    expect(await cards.first().getAttribute('aria-label')).toBe('以子账号进入Velmora演示商户');
    // The dialog takes the focus and gives way to Escape; the next submit asks again.
    expect(await cards.first().evaluate((card) => card === document.activeElement)).toBe(true);
    await page.keyboard.press('Escape');
    await expect.poll(() => dialog.count()).toBe(0);
    await submit(page).click();
    await cards.first().click();
    await page.locator('.agentShell').waitFor();

    const requests = await client.control<RequestRecord[]>('requests', undefined, 'GET');
    const logins = requests.filter((request) => request.path === '/api/ondaro/auth/login');
    expect(logins).toHaveLength(3);
    for (const login of logins)
      expect(JSON.parse(login.body)).toMatchObject({ account: 'wanglei', rememberLogin: true });
    expect(JSON.parse(logins[2]!.body)).toMatchObject({ agentId: 'a-1005', merchantId: 'm-1001' });

    // Signed out elsewhere: the remembered sign-in fills the password form, the page stays in SMS mode.
    await page.evaluate(() => {
      localStorage.removeItem('agent-token');
      localStorage.removeItem('agent-profile');
    });
    await page.goto(`${client.url}/#/login`);
    await page.reload();
    await page.locator('.loginCard').waitFor();
    await page.getByPlaceholder('请输入手机号').waitFor();
    await page.getByText('账号密码登录').click();
    await expect.poll(() => page.getByPlaceholder('账号 / 邮箱 / 手机号').inputValue()).toBe('wanglei');
    await expect.poll(() => page.getByPlaceholder('请输入密码').inputValue()).toBe(DEMO_PASSWORD);
    expect(await page.getByRole('checkbox', { name: '记住密码' }).isChecked()).toBe(true);
  });

  it('forgets a remembered password after a sign-in without 记住密码', async () => {
    const page = await openLogin();
    await page.getByText('账号密码登录').click();
    await page.getByPlaceholder('账号 / 邮箱 / 手机号').fill('agent02');
    await page.getByPlaceholder('请输入密码').fill(DEMO_PASSWORD);
    await page.getByText('记住密码').click();
    await submit(page).click();
    await page.locator('.agentShell').waitFor();
    await page.evaluate(() => localStorage.clear());
    await page.goto(`${client.url}/#/login`);
    await page.reload();
    await page.getByText('账号密码登录').click();
    await expect.poll(() => page.getByPlaceholder('账号 / 邮箱 / 手机号').inputValue()).toBe('agent02');
    await page.getByText('记住密码').click();
    await submit(page).click();
    await page.locator('.agentShell').waitFor();
    await page.evaluate(() => localStorage.clear());
    await page.goto(`${client.url}/#/login`);
    await page.reload();
    await page.getByText('账号密码登录').click();
    await expect.poll(() => page.getByPlaceholder('账号 / 邮箱 / 手机号').inputValue()).toBe('');
  });

  it('takes the back office ticket once, out of the address, replacing the earlier sign-in', async () => {
    const page = await client.newPage();
    await signInWithPassword(client, page, 'agent02');
    const { loginTicket } = await client.control<{ loginTicket: string }>('login-tickets', { agentId: 'a-1001' });
    await page.goto(`${client.url}/?_ssoEntry=admin&lang=zh#/login?loginTicket=%20${loginTicket}%20`);
    await page.waitForFunction(() => window.location.hash === '#/workbench');
    await page.locator('.agentShell').waitFor();
    expect(await page.evaluate(() => window.location.search)).toBe('?lang=zh');
    expect(JSON.parse((await storageOf(page, 'agent-profile'))!)).toMatchObject({ id: 'a-1001' });
    const requests = await client.control<RequestRecord[]>('requests', undefined, 'GET');
    expect(requests.filter((request) => request.path === '/api/ondaro/auth/sso/exchange')).toHaveLength(1);
  });

  it('shows the form with the error when the ticket is refused', async () => {
    const page = await openLogin(`#/login?loginTicket=${'x'.repeat(43)}`);
    await expect.poll(() => page.locator('.loginError').textContent()).toBe('登录凭证无效或已过期');
    expect(await hashOf(page)).toBe('#/login');
    await page.getByPlaceholder('请输入手机号').waitFor();
  });

  it('shows a sign-in that never reached the server as a network failure', async () => {
    const page = await client.newPage();
    await page.route('**/api/ondaro/auth/sso/exchange', (route) => route.abort('internetdisconnected'));
    await page.goto(`${client.url}/#/login?loginTicket=${'x'.repeat(43)}`);
    await expect.poll(() => page.locator('.loginError').textContent()).toBe('网络连接失败，请检查网络后重试');
  });

  it('sends a signed-in agent on to the workbench', async () => {
    const page = await client.newPage();
    await signInWithPassword(client, page, 'owner01');
    await page.goto(`${client.url}/#/login`);
    await page.waitForFunction(() => window.location.hash === '#/workbench');
  });
  it('keeps the card 420 px wide, right-aligned, and whole inside narrow windows', async () => {
    const page = await openLogin();
    // window width, the card's width, and whether it stands centred
    const cases = [
      [1440, 420, false],
      [900, 420, false],
      [760, 420, true],
      [529, 420, true],
      [400, 368, true],
    ] as const;
    for (const [width, cardWidth, centred] of cases) {
      await page.setViewportSize({ width, height: 720 });
      const box = (await page.locator('.loginCard').boundingBox())!;
      const at = `at ${width} px`;
      expect(box.width, at).toBeCloseTo(cardWidth, 0);
      expect(box.x, at).toBeGreaterThanOrEqual(16);
      expect(box.x + box.width, at).toBeLessThanOrEqual(width - (centred ? 16 : 64));
      if (centred) expect(Math.abs(box.x - (width - box.x - box.width)), at).toBeLessThanOrEqual(1);
    }
  });
});
