import { describe, expect, it } from 'vitest';
import { DesktopApp } from './support/desktopApp';
import { DEMO_PASSWORD, serverSuite } from './support/serverSuite';

// The program embeds the web client built against VELMORA_TEST_API_PORT; the test server runs there.
const port = process.env.VELMORA_TEST_API_PORT;
const SCREENSHOTS = process.env.VELMORA_SCREENSHOT_DIR;

describe.skipIf(!port)('sign-in in the desktop program', () => {
  const suite = serverSuite(port!);

  it('signs in by password, remembering it, and frames the signed-in layout for the window buttons', async () => {
    const app = await DesktopApp.start(suite.profile);
    const page = await app.mainPage();
    await page.locator('.loginCard').waitFor();
    expect(await page.evaluate(() => window.location.hash)).toBe('#/login');

    await page.getByText('账号密码登录').click();
    await page.getByPlaceholder('账号 / 邮箱 / 手机号').fill('owner01');
    await page.getByPlaceholder('请输入密码').fill(DEMO_PASSWORD);
    await page.getByText('记住密码').click();
    await page.locator('button[type=submit]').click();
    await page.locator('.agentShell').waitFor();
    expect(await page.evaluate(() => window.location.hash)).toBe('#/workbench');
    await expect.poll(() => page.locator('.topFigureConnection').textContent()).toMatch(/^已连接/);

    // The top bar is the title-bar area: its right 204 px stay free for the four window buttons.
    const layout = await page.evaluate(() => {
      const bar = document.querySelector('.shellTopBar')!.getBoundingClientRect();
      const right = document.querySelector('.topBarRight')!.getBoundingClientRect();
      const buttons = Array.from(document.querySelectorAll('.windowsDesktopTitlebarButton')).map((button) =>
        button.getAttribute('aria-label'),
      );
      return { height: bar.height, free: window.innerWidth - right.right, buttons };
    });
    expect(layout.height).toBe(48);
    expect(layout.free).toBeGreaterThanOrEqual(204);
    expect(layout.buttons).toEqual(['固定窗口', '最小化', '最大化', '关闭']);
    expect(await page.getByRole('link', { name: '下载桌面应用' }).count()).toBe(0);
    if (SCREENSHOTS) await page.screenshot({ path: `${SCREENSHOTS}/desktop-shell-default.png` });

    await page.evaluate(() => localStorage.setItem('agent-style', 'corvane'));
    await page.reload();
    await page.locator('.agentShell').waitFor();
    // The frame finds the layout's top bar and gives the window buttons the bar's colours.
    await page.locator('.windowsDesktopFrameDragHeader').waitFor();
    if (SCREENSHOTS) {
      await page.waitForTimeout(600); // badges and buttons finish their transitions
      await page.screenshot({ path: `${SCREENSHOTS}/desktop-shell-classic.png` });
    }

    // Signing out leaves the password kept in the program's own storage.
    await page.locator('.railTool[aria-label="退出登录"]').click();
    await page.getByRole('dialog').getByRole('button', { name: '退出登录' }).click();
    await page.locator('.loginCard').waitFor();
    await page.getByText('账号密码登录').click();
    await expect.poll(() => page.getByPlaceholder('账号 / 邮箱 / 手机号').inputValue()).toBe('owner01');
    expect(await page.getByPlaceholder('请输入密码').inputValue()).toBe(DEMO_PASSWORD);
  });
});
