// @vitest-environment node
import { readFile } from 'node:fs/promises';
import { resolve } from 'node:path';
import { build, type Plugin } from 'esbuild';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { launchChromium } from '../support/chromium';

interface FramePage {
  render(header: boolean): void;
  applyStyle(key: 'default' | 'corvane', primary: string): void;
  notify(): void;
}

declare global {
  interface Window {
    framePage: FramePage;
    windowCalls: string[];
    windowState: { maximized: boolean; onTop: boolean };
    pageDoubleClicks: number;
  }
}

// The shell's page global with a window of its own: maximise and pin states, resize events.
const FAKE_SHELL = `
  window.windowCalls = [];
  window.windowState = { maximized: false, onTop: false };
  const callbacks = new Map();
  const listeners = [];
  let nextId = 1;
  const emit = (event) => {
    for (const listener of listeners.filter((entry) => entry.event === event)) {
      callbacks.get(listener.handler)?.({ event, id: listener.id, payload: null });
    }
  };
  window.__NIMBREL_INTERNALS__ = {
    invoke(command, args) {
      const state = window.windowState;
      if (command === 'plugin:event|listen') {
        const id = nextId++;
        listeners.push({ event: args.event, handler: args.handler, id });
        return Promise.resolve(id);
      }
      if (!command.startsWith('plugin:window|')) return Promise.resolve(null);
      const operation = command.slice('plugin:window|'.length);
      window.windowCalls.push(operation);
      switch (operation) {
        case 'is_maximized':
          return Promise.resolve(state.maximized);
        case 'is_always_on_top':
          return Promise.resolve(state.onTop);
        case 'set_always_on_top':
          state.onTop = args.value;
          return Promise.resolve(null);
        case 'toggle_maximize':
          state.maximized = !state.maximized;
          setTimeout(() => emit('nimbrel://resize'), 0);
          return Promise.resolve(null);
        default:
          return Promise.resolve(null);
      }
    },
    transformCallback(callback) {
      const id = nextId++;
      callbacks.set(id, callback);
      return id;
    },
  };
  window.pageDoubleClicks = 0;
  document.addEventListener('dblclick', () => (window.pageDoubleClicks += 1));
`;

// Vite's "?raw" imports, as esbuild does not know them.
const rawImports: Plugin = {
  name: 'raw-imports',
  setup(builder) {
    builder.onResolve({ filter: /\?raw$/ }, (args) => ({
      path: resolve(args.resolveDir, args.path.replace(/\?raw$/, '')),
      namespace: 'raw',
    }));
    builder.onLoad({ filter: /.*/, namespace: 'raw' }, async (args) => ({
      contents: await readFile(args.path, 'utf8'),
      loader: 'text',
    }));
  },
};

let browser: Browser;
let page: Page;
let script: string;
let selectionStyles: string;

const VIEWPORT = { width: 1024, height: 640 };
const PAGE_URL = 'http://frame.invalid/';
const PAGE_HTML =
  '<!doctype html><html><head><style>html,body,#root{height:100%;margin:0}</style></head><body><div id="root"></div></body></html>';

async function openFrame(header: boolean): Promise<void> {
  await page?.close();
  page = await browser.newPage({ viewport: VIEWPORT });
  // A page of its own origin (served here, nothing leaves the machine): the boot reads local storage.
  await page.route(PAGE_URL, (route) => route.fulfill({ contentType: 'text/html', body: PAGE_HTML }));
  await page.goto(PAGE_URL);
  await page.addStyleTag({ content: selectionStyles });
  await page.addScriptTag({ content: FAKE_SHELL });
  await page.addScriptTag({ content: script });
  await page.evaluate((withHeader) => window.framePage.render(withHeader), header);
  await page.locator('header[aria-label="窗口控制"]').waitFor();
}

const button = (label: string) => page.locator(`button[aria-label="${label}"]`);
const style = (selector: string, property: string) =>
  page.locator(selector).evaluate((element, name) => getComputedStyle(element).getPropertyValue(name), property);

beforeAll(async () => {
  const bundled = await build({
    entryPoints: [resolve(__dirname, 'framePage.tsx')],
    bundle: true,
    write: false,
    format: 'iife',
    globalName: 'framePage',
    target: 'chrome102',
    jsx: 'automatic',
    loader: { '.css': 'text' },
    plugins: [rawImports],
    define: { 'import.meta.env': '{}', 'process.env.NODE_ENV': '"production"' },
    logLevel: 'silent',
  });
  script = bundled.outputFiles[0]!.text;
  selectionStyles = await readFile(resolve(__dirname, '../../web/desktop/boot/selection.css'), 'utf8');
  browser = await launchChromium();
}, 60000);

afterAll(async () => {
  await browser?.close();
});

describe('title strip in the shell on Linux', () => {
  beforeEach(() => openFrame(true));

  it('marks the page and draws a 48 px strip of four 46 px buttons at the top right', async () => {
    const { desktopPlatform, windowsTitlebar } = await page.evaluate(() => ({ ...document.documentElement.dataset }));
    expect({ desktopPlatform, windowsTitlebar }).toEqual({ desktopPlatform: 'linux', windowsTitlebar: 'custom' });
    const strip = (await page.locator('header[aria-label="窗口控制"]').boundingBox())!;
    expect(strip).toEqual({ x: VIEWPORT.width - 4 * 46, y: 0, width: 4 * 46, height: 48 });
    const labels = ['固定窗口', '最小化', '最大化', '关闭'];
    for (const [index, label] of labels.entries()) {
      expect(await button(label).boundingBox()).toEqual({ x: strip.x + index * 46, y: 0, width: 46, height: 48 });
    }
  });

  it('lets the pointer through to the page header beside the buttons', async () => {
    const target = await page.evaluate(() => document.elementFromPoint(window.innerWidth - 4 * 46 - 2, 24)?.tagName);
    expect(target).toBe('HEADER');
    expect(
      await page.evaluate(() => document.elementFromPoint(window.innerWidth - 23, 24)?.closest('button')?.ariaLabel),
    ).toBe('关闭');
  });

  it('drives the window: minimise, maximise to restore, pin and close', async () => {
    await button('最小化').click();
    await button('最大化').click();
    await button('还原').waitFor();
    expect(await page.locator('button[aria-label="还原"] .windowsDesktopTitlebarRestore').count()).toBe(1);
    await button('固定窗口').click();
    await expect.poll(() => button('取消固定窗口').getAttribute('aria-pressed')).toBe('true');
    await button('关闭').click();
    await expect
      .poll(() => page.evaluate(() => window.windowCalls.filter((call) => !call.startsWith('is_'))))
      .toEqual(['minimize', 'toggle_maximize', 'set_always_on_top', 'close']);
    expect(await page.evaluate(() => window.windowState)).toEqual({ maximized: true, onTop: true });
  });

  it('a double click on a button clicks twice and stays on the strip', async () => {
    await button('最小化').dblclick();
    await expect
      .poll(() => page.evaluate(() => window.windowCalls.filter((call) => call === 'minimize').length))
      .toBe(2);
    expect(await page.evaluate(() => window.pageDoubleClicks)).toBe(0);
  });

  it('moves top-right notifications below the strip, and back without it', async () => {
    await page.evaluate(() => window.framePage.notify());
    const stack = page.locator('.ant-notification-topRight');
    await stack.waitFor({ state: 'attached' });
    const placed = () =>
      stack.evaluate((element) => {
        const { top, right } = getComputedStyle(element);
        return { top, right };
      });
    expect(await placed()).toEqual({ top: '58px', right: '16px' });
    await page.evaluate(() => {
      delete document.documentElement.dataset.windowsTitlebar;
      window.dispatchEvent(new Event('Velmora:windows-titlebar-mode'));
    });
    await page.locator('header[aria-label="窗口控制"]').waitFor({ state: 'detached' });
    expect(await placed()).toEqual({ top: '24px', right: '0px' });
  });
});

describe('classic style', () => {
  const WHITE = 'rgb(255, 255, 255)';

  it.each([
    [true, WHITE],
    [false, 'rgb(29, 33, 41)'],
  ])('with a drag-region page header %j the strip is %s', async (header, colour) => {
    await openFrame(header);
    await page.evaluate(() => window.framePage.applyStyle('corvane', '#2F6BFF'));
    expect(await style('.windowsDesktopTitlebar', 'color')).toBe(colour);
    await button('最小化').hover();
    // The buttons fade their colours in over 80 ms.
    await expect
      .poll(() => style('button[aria-label="最小化"]', 'background-color'))
      .toBe(header ? 'rgba(255, 255, 255, 0.12)' : 'rgba(15, 23, 42, 0.08)');
    await button('关闭').hover();
    await expect.poll(() => style('button[aria-label="关闭"]', 'background-color')).toBe('rgb(232, 17, 35)');
  });

  it('follows the page header as it comes and goes', async () => {
    await openFrame(false);
    await page.evaluate(() => window.framePage.applyStyle('corvane', '#2F6BFF'));
    await page.evaluate(() => window.framePage.render(true));
    await expect.poll(() => style('.windowsDesktopTitlebar', 'color')).toBe(WHITE);
  });

  it('keeps the default style dark on light', async () => {
    await openFrame(true);
    await page.evaluate(() => window.framePage.applyStyle('default', '#2F6BFF'));
    expect(await style('.windowsDesktopTitlebar', 'color')).toBe('rgb(29, 33, 41)');
    expect(await style('button[aria-label="最小化"]', 'color')).toBe('rgb(32, 33, 36)');
  });
});
