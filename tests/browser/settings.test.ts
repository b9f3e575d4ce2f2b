// @vitest-environment node
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient, type BuiltClient } from '../support/builtClient';

interface SeenRequest {
  method: string;
  path: string;
  body: string;
}

// A 1 × 1 PNG: the avatar the agent picks.
const AVATAR_PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==',
  'base64',
);

async function openSettings(client: BuiltClient, account: string): Promise<Page> {
  const page = await client.newPage();
  await signIn(client, page, account, '/settings');
  await page.getByRole('tab', { name: '界面风格' }).waitFor();
  return page;
}

const seen = async (client: BuiltClient, method: string, path: string) =>
  (await client.control<SeenRequest[]>('requests', undefined, 'GET')).filter(
    (request) => request.method === method && request.path === path,
  );

// antd spaces two-character labels; a fading loading icon may still lend its name.
const SAVE = /^(loading )?保\s?存$/;
const tabNames = (page: Page) => page.getByRole('tab').allTextContents();
const toast = (page: Page, text: string) => page.locator('.ant-message-notice', { hasText: text });

describe.skipIf(!builtClientPort)('settings page', () => {
  const client = useBuiltClient();

  it('gives a member five tabs, applies a style and a colour at once, and changes the password', async () => {
    const page = await openSettings(client, 'agent02');
    expect(await tabNames(page)).toEqual(['界面风格', '账号资料', '消息通知', '快捷回复', '欢迎语']);
    await page.getByText('账号 / 通知 / 快捷回复 / 欢迎语', { exact: true }).waitFor();
    await page.getByRole('radio', { name: /经典风格/ }).click();
    await expect.poll(() => page.evaluate(() => document.documentElement.dataset.agentStyle)).toBe('corvane');
    await page.getByRole('button', { name: '朱砂红' }).click();
    await expect.poll(() => page.getByRole('button', { name: '朱砂红' }).getAttribute('aria-pressed')).toBe('true');
    await page.getByRole('tab', { name: '账号资料' }).click();
    await expect.poll(() => page.locator('.ant-card', { hasText: '商户信息' }).count()).toBe(0);
    expect(await seen(client, 'GET', '/api/ondaro/settings/visitor-settings/all')).toEqual([]);

    // The password dialog: its rules, then a change that clears and closes it.
    await page.getByRole('button', { name: '修改密码' }).click();
    const dialog = page.getByRole('dialog', { name: '修改登录密码' });
    await dialog.getByPlaceholder('请输入原密码').fill('velmora-demo');
    await dialog.getByPlaceholder('请输入新密码').fill('1234567');
    await dialog.getByText('密码至少 8 位').waitFor();
    await dialog.getByPlaceholder('请再次输入新密码').fill('12345678');
    await dialog.getByText('两次输入的新密码不一致').waitFor();
    // Changing the new password judges the confirmation again.
    await dialog.getByPlaceholder('请输入新密码').fill('12345678');
    await expect.poll(() => dialog.getByText('两次输入的新密码不一致').count()).toBe(0);
    await dialog.getByRole('button', { name: '保存密码' }).click();
    await toast(page, '密码已修改').waitFor();
    await expect.poll(() => dialog.isVisible()).toBe(false);
    const [change] = await seen(client, 'PATCH', '/api/ondaro/settings/password');
    expect(JSON.parse(change!.body)).toEqual({
      oldPassword: 'velmora-demo',
      newPassword: '12345678',
      confirmPassword: '12345678',
    });
  });

  it('uploads an avatar through the signed upload, saves the profile as the form holds it, refuses a foreign answer', async () => {
    const page = await openSettings(client, 'owner01');
    await page.getByRole('tab', { name: '账号资料' }).click();
    await page.getByText('商户信息').waitFor();
    await page.locator('input[type=file]').setInputFiles({ name: 'me.png', mimeType: 'image/png', buffer: AVATAR_PNG });
    await toast(page, '文件已上传').waitFor();
    const [signature] = await seen(client, 'POST', '/api/uploads/signatures');
    expect(JSON.parse(signature!.body)).toEqual({
      app: 'ondaro',
      mediaType: 'image',
      scene: 'general',
      resourceType: 'agent-avatar',
      maxSizeBytes: 5242880,
    });
    await expect.poll(() => page.locator('img[src*="/uploads/files/"]').count()).toBeGreaterThan(0);
    await page.getByPlaceholder('请输入昵称').fill('林晓晓');
    await page.getByRole('button', { name: SAVE }).click();
    await toast(page, '资料已保存').waitFor();
    const [save] = await seen(client, 'PATCH', '/api/ondaro/settings/profile');
    const body = JSON.parse(save!.body) as Record<string, string>;
    expect(Object.keys(body)).toEqual(['avatarUrl', 'account', 'name', 'role', 'lang']);
    expect(body).toMatchObject({ account: 'owner01', name: '林晓晓', role: '商户管理员', lang: 'zh-CN' });
    // Sent as the upload answered it: a path of the server, not the resolved address.
    expect(body.avatarUrl).toMatch(/^\/uploads\/files\/[0-9a-f]+\/me\.png$/);
    await expect.poll(() => page.locator('.agentShell').textContent()).toContain('林晓晓');

    // An answer about another agent fails, and its name never reaches the session.
    await client.control('overrides', {
      method: 'PATCH',
      path: '/api/ondaro/settings/profile',
      envelope: { ok: true, message: '资料已保存', data: { agent: { id: 'a-1002', name: '周宁' } } },
    });
    await page.getByPlaceholder('请输入昵称').fill('别的名字');
    await page.getByRole('button', { name: SAVE }).click();
    await toast(page, '账号资料保存结果不匹配，请重新加载').waitFor();
    expect(await page.locator('.agentShell').textContent()).not.toContain('周宁');
  });

  it('saves the visitor identity switch and shows a mismatching answer in the panel', async () => {
    const page = await openSettings(client, 'owner01');
    expect(await tabNames(page)).toContain('访客设置');
    await page.getByRole('tab', { name: '访客设置' }).click();
    const panel = page.getByRole('region', { name: '访客默认资料设置' });
    const toggle = page.getByRole('switch', { name: '随机头像与昵称' });
    await toggle.waitFor();
    const wasOn = (await toggle.getAttribute('aria-checked')) === 'true';
    if (!wasOn) await toggle.click();
    await page.getByRole('group', { name: '渠道头像预览' }).getByText('茶室岸｜成都').waitFor();
    await toggle.click();
    await panel.getByText('经典编号').waitFor();
    await page.getByRole('group', { name: '渠道头像预览' }).getByText('访客083721').waitFor();
    await panel.getByRole('button', { name: '保存修改' }).click();
    await toast(page, '保存成功').waitFor();
    const [saved] = await seen(client, 'PUT', '/api/ondaro/settings/visitor-settings/all');
    expect(JSON.parse(saved!.body)).toEqual({ randomVisitorIdentityEnabled: false });

    await client.control('overrides', {
      method: 'PUT',
      path: '/api/ondaro/settings/visitor-settings/all',
      envelope: { ok: true, data: { randomVisitorIdentityEnabled: true, updatedCount: 0 } },
    });
    await toggle.click();
    await panel.getByRole('button', { name: '保存修改' }).click();
    await panel.getByRole('alert').getByText('访客设置保存结果不匹配，请重新加载').waitFor();
    await toggle.click();
    await expect.poll(() => panel.getByRole('alert').count()).toBe(0);
  });
});
