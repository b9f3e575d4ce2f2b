import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { DesktopApp, useFreshProfile, waitFor } from './support/desktopApp';
import './support/pageGlobal';
import { activate, pressKey, windowTitled } from './support/x11';

const profile = useFreshProfile();

function call(page: Page, command: string, args: Record<string, unknown>): Promise<{ ok?: unknown; error?: unknown }> {
  return page.evaluate(
    ([name, value]) =>
      window.__NIMBREL_INTERNALS__!.invoke(name, value).then(
        (ok: unknown) => ({ ok }),
        (error: unknown) => ({ error }),
      ),
    [command, args] as const,
  );
}

describe('chat image commands', () => {
  it('save only to the path chosen in the dialog, once, and never fetch the local machine', async () => {
    const app = await DesktopApp.start(profile);
    const page = await app.mainPage();
    const target = path.join(profile.root, '图片.png');
    // A loopback address: the guard refuses it before any connection.
    const url = 'http://127.0.0.1:9/a.png';

    expect(await call(page, 'save_image_to_path', { url, path: target })).toEqual({ error: '保存路径无效' });
    await page.evaluate((defaultPath) => {
      const pending = window as unknown as { __saved: Promise<unknown> };
      pending.__saved = window.__NIMBREL_INTERNALS__!.invoke('plugin:dialog|save', {
        options: { title: '图片另存为', defaultPath, filters: [{ name: '图片', extensions: ['png'] }] },
      });
    }, target);
    activate(await waitFor(() => windowTitled('图片另存为'), 'the save dialog'));
    pressKey('Return');
    expect(await page.evaluate(() => (window as unknown as { __saved: Promise<unknown> }).__saved)).toBe(target);

    expect(await call(page, 'save_image_to_path', { url: ' http://127.1/a.png', path: ` ${target} ` })).toEqual({
      error: '仅支持安全的网络图片',
    });
    expect(await call(page, 'save_image_to_path', { url, path: target })).toEqual({ error: '保存路径无效' });
    expect(await call(page, 'copy_image_to_clipboard', { url: 'http://localhost./a.png' })).toEqual({
      error: '仅支持安全的网络图片',
    });
    expect(await call(page, 'copy_image_to_clipboard', { url: '//cdn.example.cn/a.png' })).toEqual({
      error: '图片地址无效',
    });
    expect(fs.existsSync(target)).toBe(false);
  });
});
