import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { DesktopApp, useFreshProfile, waitFor } from './support/desktopApp';
import './support/pageGlobal';
import { activate, pressKey, windowTitled } from './support/x11';

const profile = useFreshProfile();

/** Records every "download:finished" payload of the main page in window.__downloads. */
async function recordDownloads(page: Page): Promise<void> {
  await page.evaluate(async () => {
    const internals = window.__NIMBREL_INTERNALS__!;
    const seen: unknown[] = [];
    (window as unknown as { __downloads: unknown[] }).__downloads = seen;
    const handler = internals.transformCallback((event: unknown) => seen.push((event as { payload: unknown }).payload));
    await internals.invoke('plugin:event|listen', { event: 'download:finished', handler });
  });
}

const downloads = (page: Page) => page.evaluate(() => (window as unknown as { __downloads: unknown[] }).__downloads);

/** A file the page makes itself, downloaded the way the spreadsheet export does it. */
const startDownload = (page: Page, name: string, text: string) =>
  page.evaluate(
    ([fileName, body]) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([body]));
      link.download = fileName;
      document.body.append(link);
      link.click();
      link.remove();
    },
    [name, text] as const,
  );

describe('page downloads', () => {
  it('writes the file where the save dialog says before reporting it, and reports a cancel', async () => {
    const app = await DesktopApp.start(profile);
    const page = await app.mainPage();
    await recordDownloads(page);
    const target = path.join(profile.env.HOME!, '个人快捷资源_2026-12-16.xlsx');

    await startDownload(page, '个人快捷资源_2026-12-16.xlsx', '表格内容');
    activate(await waitFor(() => windowTitled('保存文件'), 'the save dialog'));
    pressKey('Return');
    await waitFor(async () => (await downloads(page)).length > 0, 'the saved file');
    expect(await downloads(page)).toEqual([{ fileName: '个人快捷资源_2026-12-16.xlsx', state: 'completed' }]);
    expect(fs.readFileSync(target, 'utf8')).toBe('表格内容');

    await startDownload(page, 'second.xlsx', 'x');
    activate(await waitFor(() => windowTitled('保存文件'), 'the save dialog again'));
    pressKey('Escape');
    await waitFor(async () => (await downloads(page)).length === 2, 'the cancel');
    expect((await downloads(page))[1]).toEqual({ fileName: 'second.xlsx', state: 'cancelled' });
    expect(fs.existsSync(path.join(profile.env.HOME!, 'second.xlsx'))).toBe(false);
  });
});
