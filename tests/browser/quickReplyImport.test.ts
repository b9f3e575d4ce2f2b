// @vitest-environment node
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient, type BuiltClient } from '../support/builtClient';

const WAIT = { timeout: 30_000 };
// Parsing 300,000 rows in the worker takes seconds on a quiet machine and many more on a busy one.
const PARSE_WAIT = { timeout: 90_000 };
const HEADER = '分类名称,分类类别,标题,内容,排序\r\n';
// Parsed on the window's thread, the large files below make tasks of seconds (10.7 s for the
// 300,000 rows of 13 MB); in a worker the window's own tasks stay far below this, busy machine or not.
const LONGEST_TASK_BOUND_MS = 1_000;

/** The CSV a spreadsheet program writes for Chinese text: GB18030, no byte-order mark. */
const gb18030 = (text: string) => execFileSync('iconv', ['-f', 'UTF-8', '-t', 'GB18030'], { input: text });

const rows = (title: string, count: number, content: (index: number) => string) =>
  HEADER +
  Array.from({ length: count }, (_, index) => `售后,个人,${title}${index},${content(index)},${index}\r\n`).join('');

interface Seen {
  longestTask: number;
  importBusy: boolean;
  longTasks: PerformanceObserver;
}

async function openPersonalLibrary(client: BuiltClient): Promise<Page> {
  const page = await client.newPage();
  await signIn(client, page, 'agent02', '/settings');
  await page.getByRole('tab', { name: '快捷回复' }).click();
  await page.getByText('个人', { exact: true }).click();
  await page.getByRole('button', { name: /导\s?入/ }).waitFor(WAIT);
  // The longest task from here on, and whether the import button showed that it was busy.
  await page.evaluate(() => {
    const seen = window as unknown as Seen;
    seen.longestTask = 0;
    seen.importBusy = false;
    seen.longTasks = new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) seen.longestTask = Math.max(seen.longestTask, entry.duration);
    });
    seen.longTasks.observe({ type: 'longtask' });
    new MutationObserver(() => {
      if (document.querySelector('.ant-btn-loading')) seen.importBusy = true;
    }).observe(document.body, { subtree: true, attributes: true, childList: true });
  });
  return page;
}

// Picked from disk, as the agent does: a file handed over as bytes is rebuilt by script in the page.
const folder = mkdtempSync(join(tmpdir(), 'velmora-import-'));
function importFile(page: Page, name: string, bytes: Buffer) {
  const path = join(folder, name);
  writeFileSync(path, bytes);
  return page.locator('input[type="file"][accept=".xls,.xlsx,.csv"]').setInputFiles(path);
}

// Entries not yet handed to the observer's callback are taken as well.
const seen = (page: Page) =>
  page.evaluate(() => {
    const seen = window as unknown as Seen;
    const pending = seen.longTasks.takeRecords().map((entry) => entry.duration);
    return { longestTask: Math.max(seen.longestTask, ...pending), importBusy: seen.importBusy };
  });

const toast = (page: Page, text: string | RegExp) => page.locator('.ant-message-notice', { hasText: text });

describe.skipIf(!builtClientPort)('quick-reply import', () => {
  const client = useBuiltClient();

  it('imports a GB18030 file and a UTF-8 one without the mark', async () => {
    const page = await openPersonalLibrary(client);
    await importFile(page, '国标.csv', gb18030(rows('国标', 1, () => '国标编码的回复')));
    await toast(page, '新增 1 条').waitFor(WAIT);
    await importFile(
      page,
      'utf8.csv',
      Buffer.from(
        rows('无标记', 2, (index) => `第${index}条`),
        'utf8',
      ),
    );
    await toast(page, '新增 2 条').waitFor(WAIT);
  });

  it('refuses a file larger than an import can be at once, and parses a large one off the window', async () => {
    const page = await openPersonalLibrary(client);
    // 300,000 rows, about 13 MB: refused before it is read.
    const huge = Buffer.from(
      rows('大', 300_000, (index) => `内容${index}`),
      'utf8',
    );
    expect(huge.byteLength).toBeGreaterThan(12_000_000);
    await importFile(page, 'huge.csv', huge);
    await toast(page, '文件过大').waitFor(WAIT);
    // Under the size cap but 300,000 short rows: seconds of parsing, all of it off the window.
    const many = Buffer.from(HEADER + Array.from({ length: 300_000 }, (_, index) => `,,t${index},c,\r\n`).join(''));
    expect(many.byteLength).toBeLessThan(6_000_000);
    await importFile(page, 'many.csv', many);
    await toast(page, /^单次最多导入 1000 行数据$/).waitFor(PARSE_WAIT);
    const { longestTask, importBusy } = await seen(page);
    expect(importBusy).toBe(true);
    expect(longestTask).toBeLessThan(LONGEST_TASK_BOUND_MS);
  }, 180_000);
});
