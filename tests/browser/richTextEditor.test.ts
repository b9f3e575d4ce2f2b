// @vitest-environment node
import { resolve } from 'node:path';
import { build } from 'esbuild';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { launchChromium } from '../support/chromium';

let browser: Browser;
let page: Page;
let script: string;

const PAGE_URL = 'http://editor.invalid/';
const PAGE_HTML = '<!doctype html><html><body><div id="root"></div></body></html>';

beforeAll(async () => {
  const bundled = await build({
    entryPoints: [resolve(__dirname, 'richTextEditorPage.tsx')],
    bundle: true,
    write: false,
    format: 'iife',
    globalName: 'editorPage',
    target: 'chrome102',
    jsx: 'automatic',
    loader: { '.css': 'text', '.module.css': 'text' },
    define: { 'import.meta.env': '{}', 'process.env.NODE_ENV': '"production"' },
    logLevel: 'silent',
  });
  script = bundled.outputFiles[0]!.text;
  browser = await launchChromium();
}, 60000);

afterAll(async () => {
  await browser?.close();
});

beforeEach(async () => {
  await page?.close();
  page = await browser.newPage();
  await page.route(PAGE_URL, (route) => route.fulfill({ contentType: 'text/html', body: PAGE_HTML }));
  await page.goto(PAGE_URL);
  await page.addScriptTag({ content: script });
  await page.evaluate(() => (window as unknown as { editorPage: { render(): void } }).editorPage.render());
  await editable().waitFor();
});

const editable = () => page.locator('[contenteditable][role="textbox"]');
/** What the editor page keeps on its window. */
interface EditorWindow {
  emitted: string[];
  setEditorValue(value: string): void;
}
const lastEmitted = () => page.evaluate(() => (window as unknown as EditorWindow).emitted.at(-1) ?? '');
const setValue = (value: string) =>
  page.evaluate((html) => (window as unknown as EditorWindow).setEditorValue(html), value);

async function paste(html: string, text = '') {
  await editable().evaluate(
    (element, [pastedHtml, pastedText]) => {
      const data = new DataTransfer();
      if (pastedHtml) data.setData('text/html', pastedHtml);
      if (pastedText) data.setData('text/plain', pastedText);
      element.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    },
    [html, text],
  );
}

/**
 * Opens the link dialog and waits for its opening motion to end: on a busy machine a click on a
 * button that is still moving can land beside it.
 */
async function openLinkDialog() {
  await page.getByRole('button', { name: '插入链接' }).click();
  const dialog = page.locator('.ant-modal:not([class*="-zoom-"])');
  await dialog.waitFor({ timeout: 15_000 });
  return dialog;
}

async function selectAllText() {
  await editable().click();
  await page.keyboard.press('Control+A');
  await page.keyboard.up('Control');
}

describe('rich text editor in Chromium', () => {
  it('pastes HTML without its script element or event attributes, and plain text as text', async () => {
    await editable().click();
    await page.keyboard.press('End');
    await paste('<p onclick="window.__pwned=1">粘贴<script>window.__pwned=1</script><b>加粗</b></p>');
    const html = await lastEmitted();
    expect(html).toContain('粘贴');
    expect(html).toContain('<b>加粗</b>');
    expect(html).not.toMatch(/script|onclick/i);
    await paste('', '<i>不是标签</i>');
    expect(await lastEmitted()).toContain('&lt;i&gt;不是标签&lt;/i&gt;');
    expect(await page.evaluate(() => (window as unknown as { __pwned?: number }).__pwned)).toBeUndefined();
  });

  it.each([
    { typed: 'example.com/a/b', stored: 'https://example.com/a/b' },
    { typed: 'javascript:alert(1)', stored: undefined },
    { typed: 'https://user@example.com/', stored: undefined },
    { typed: 'https://example.com\\evil', stored: undefined },
  ])('a link typed as $typed', async ({ typed, stored }) => {
    await selectAllText();
    const dialog = await openLinkDialog();
    await page.getByPlaceholder('https://www.example.com/activity').fill(typed);
    await dialog.locator('button.ant-btn-primary').click();
    if (stored) {
      await expect.poll(lastEmitted).toContain(`href="${stored}"`);
      expect(await lastEmitted()).toContain('rel="noreferrer"');
    } else {
      await page.getByText('请输入有效的网址，例如 https://www.example.com/activity').waitFor();
      expect(await page.getByRole('dialog').isVisible()).toBe(true);
      expect(await lastEmitted()).not.toContain('<a');
    }
  });

  it('edits the link around the selection in place', async () => {
    await setValue('<p><a href="https://a.test/" target="_blank" rel="noreferrer">旧链接</a></p>');
    await page.locator('a', { hasText: '旧链接' }).click();
    const dialog = await openLinkDialog();
    await dialog.getByText('编辑链接').waitFor({ timeout: 15_000 });
    await page.getByPlaceholder('https://www.example.com/activity').fill('https://b.test/x');
    await dialog.locator('button.ant-btn-primary').click();
    await expect
      .poll(lastEmitted)
      .toBe('<p><a href="https://b.test/x" target="_blank" rel="noreferrer">旧链接</a></p>');
  });

  it('keeps what the agent types while the outside value changes, and takes the next one after a blur', async () => {
    await editable().click();
    await page.keyboard.press('End');
    await page.keyboard.type('甲');
    await setValue('<p>外部一</p>');
    expect(await editable().innerText()).toContain('起始甲');
    await page.locator('#elsewhere').focus();
    await setValue('<p>外部二</p>');
    await expect.poll(() => editable().innerText()).toBe('外部二');
  });
});
