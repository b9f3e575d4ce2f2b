// @vitest-environment node
import { readFile } from 'node:fs/promises';
import { resolve } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { bundleForPage } from '../support/bundle';
import { launchChromium } from '../support/chromium';

interface ShellCall {
  command: string;
  args: Record<string, unknown>;
}

interface GuardsPage {
  copyTextOf(range: Range): string;
  windowsCopyText(selection: Selection | null): string;
  installContextMenuGuard(): void;
  installTextSelectionGuard(): void;
  installWindowsCopyBridge(): void;
}

declare global {
  interface Window {
    guards: GuardsPage;
    shellCalls: ShellCall[];
    clipboardAnswers: string[];
    releaseWrites: (() => void)[];
    menus: boolean[];
    clicks: number;
    consoleErrors: string[];
  }
}

// The shell's page global: records every call; clipboard writes answer as the test plans them.
const FAKE_SHELL = `
  window.shellCalls = [];
  window.clipboardAnswers = [];
  window.releaseWrites = [];
  window.__NIMBREL_INTERNALS__ = {
    invoke(command, args) {
      window.shellCalls.push({ command, args });
      if (command === 'plugin:clipboard|write_text') {
        const answer = window.clipboardAnswers.shift();
        if (answer === 'fail') return Promise.reject('剪贴板被占用');
        if (answer === 'hold') return new Promise((resolve) => window.releaseWrites.push(() => resolve(null)));
      }
      return Promise.resolve(null);
    },
    transformCallback() {
      return 1;
    },
  };
  window.consoleErrors = [];
  const nativeError = console.error;
  console.error = (...args) => {
    window.consoleErrors.push(args.map(String).join(' '));
    nativeError(...args);
  };
`;

let browser: Browser;
let page: Page;
let script: string;
let selectionStyles: string;

/** A fresh page with the fixture's markup, the guards' bundle and, when asked, the selection style. */
async function openPage(body: string, withSelectionStyle = false): Promise<void> {
  // A new page each time: one page's window keeps its globals (and installed guards) across setContent.
  await page?.close();
  page = await browser.newPage({ viewport: { width: 800, height: 600 } });
  await page.setContent(
    `<!doctype html><html><head><style>body{margin:0;font:16px/20px sans-serif}</style></head><body>${body}</body></html>`,
  );
  if (withSelectionStyle) await page.addStyleTag({ content: selectionStyles });
  await page.addScriptTag({ content: FAKE_SHELL });
  await page.addScriptTag({ content: script });
}

async function centre(selector: string): Promise<{ x: number; y: number }> {
  const box = await page.locator(selector).first().boundingBox();
  if (!box) throw new Error(`${selector} has no box`);
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

const clipboardWrites = () =>
  page.evaluate(() =>
    window.shellCalls.filter((call) => call.command === 'plugin:clipboard|write_text').map((call) => call.args.text),
  );

beforeAll(async () => {
  script = await bundleForPage(resolve(__dirname, 'guardsPage.ts'), 'guards');
  selectionStyles = await readFile(resolve(__dirname, '../../web/desktop/boot/selection.css'), 'utf8');
  browser = await launchChromium();
}, 30000);

afterAll(async () => {
  await browser?.close();
});

describe('copy text of a selection', () => {
  const cases: [string, string, string][] = [
    [
      'cells of one row by a tab, rows by a newline',
      '<table><tr><td class="copyableText">a</td><td class="copyableText">b</td></tr><tr><td class="copyableText">c</td></tr></table>',
      'a\tb\nc',
    ],
    [
      'a paragraph ending in a br before another',
      '<div class="copyableText"><p>one<br></p><p>two</p></div>',
      'one\n\ntwo',
    ],
    ['a br inside one paragraph', '<p class="copyableText">one<br>two</p>', 'one\ntwo'],
    ['spans with nothing between them', '<p class="copyableText"><span>ab</span><span>cd</span></p>', 'abcd'],
    ['spans with a blank between them', '<p class="copyableText"><span>ab</span> <span>cd</span></p>', 'ab cd'],
    ['paragraphs', '<p class="copyableText">one</p><p class="copyableText">two</p>', 'one\ntwo'],
    [
      'boxes side by side on one line',
      '<div style="display:flex"><div class="copyableText">left</div><div class="copyableText">right</div></div>',
      'left right',
    ],
    ['text without the copyable class', '<p><span class="copyableText">keep</span><span>drop</span></p>', 'keep'],
    ['non-breaking spaces', '<p class="copyableText">a&nbsp;b</p>', 'a b'],
    [
      'copyable text that is not visible',
      '<p class="copyableText">shown</p><p class="copyableText" style="opacity:0">faded</p><p class="copyableText" aria-hidden="true">muted</p>',
      'shown',
    ],
    [
      'controls, unless marked copyable',
      '<button><span class="copyableText">plain</span></button><button data-copyable-control="true"><span class="copyableText">marked</span></button>',
      'marked',
    ],
    ['statistic values', '<div class="ant-statistic-content-value">42</div><div>label</div>', '42'],
  ];

  it.each(cases)('%s', async (_name, markup, expected) => {
    await openPage(`<div id="fixture">${markup}</div>`);
    const text = await page.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(document.getElementById('fixture')!);
      return window.guards.copyTextOf(range);
    });
    expect(text).toBe(expected);
  });

  it('takes only the selected part of the end nodes', async () => {
    await openPage('<p class="copyableText" id="a">hello</p><p class="copyableText" id="b">world</p>');
    const text = await page.evaluate(() => {
      const range = document.createRange();
      range.setStart(document.getElementById('a')!.firstChild!, 2);
      range.setEnd(document.getElementById('b')!.firstChild!, 3);
      return window.guards.copyTextOf(range);
    });
    expect(text).toBe('llo\nwor');
  });
});

describe('context-menu guard', () => {
  const MARKUP = `
    <p id="plain">plain text</p>
    <input id="field" value="editable">
    <input id="disabled" value="disabled" disabled>
    <p><span id="chosen" class="copyableText">chosen words</span></p>
    <div style="height:200px"></div>
    <p id="elsewhere">elsewhere</p>`;

  beforeEach(async () => {
    await openPage(MARKUP, true);
    await page.evaluate(() => {
      window.guards.installContextMenuGuard();
      window.guards.installContextMenuGuard();
      window.menus = [];
      window.addEventListener('contextmenu', (event) => {
        window.menus.push(!event.defaultPrevented);
        event.preventDefault();
      });
    });
  });

  async function rightClick(selector: string): Promise<boolean> {
    const { x, y } = await centre(selector);
    await page.mouse.click(x, y, { button: 'right' });
    const menus = await page.evaluate(() => window.menus.splice(0));
    expect(menus).toHaveLength(1);
    return menus[0]!;
  }

  it('allows the menu in an enabled field only', async () => {
    expect(await rightClick('#plain')).toBe(false);
    expect(await rightClick('#field')).toBe(true);
    expect(await rightClick('#disabled')).toBe(false);
  });

  it('allows the menu over a selection, not beside it', async () => {
    await page.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(document.getElementById('chosen')!);
      document.getSelection()!.addRange(range);
    });
    expect(await rightClick('#chosen')).toBe(true);
    expect(await rightClick('#elsewhere')).toBe(false);
  });
});

describe('Windows copy bridge', () => {
  beforeEach(async () => {
    await openPage(
      '<p id="copyable" class="copyableText">first line</p><p id="other" class="copyableText">second</p><p id="plain">only plain</p><input id="field" value="typed">',
    );
    await page.evaluate(() => window.guards.installWindowsCopyBridge());
  });

  async function copy(selector: string): Promise<{ text: string; prevented: boolean }> {
    return page.evaluate((target) => {
      const range = document.createRange();
      range.selectNodeContents(document.querySelector(target)!);
      const selection = document.getSelection()!;
      selection.removeAllRanges();
      selection.addRange(range);
      const event = new ClipboardEvent('copy', { clipboardData: new DataTransfer(), bubbles: true, cancelable: true });
      document.querySelector(target)!.dispatchEvent(event);
      return { text: event.clipboardData!.getData('text/plain'), prevented: event.defaultPrevented };
    }, selector);
  }

  it('puts the copy text on the event and on the system clipboard', async () => {
    expect(await copy('#copyable')).toEqual({ text: 'first line', prevented: true });
    await expect.poll(clipboardWrites).toEqual(['first line']);
  });

  it('copies the plain text of a selection without copyable text', async () => {
    expect(await copy('#plain')).toEqual({ text: 'only plain', prevented: true });
    await expect.poll(clipboardWrites).toEqual(['only plain']);
  });

  it('leaves copies in editable fields to the engine', async () => {
    expect(await copy('#field')).toEqual({ text: '', prevented: false });
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(await clipboardWrites()).toEqual([]);
  });

  it('writes one copy after another and goes on after a failure', async () => {
    await page.evaluate(() => window.clipboardAnswers.push('hold', 'fail', 'ok'));
    await copy('#copyable');
    await copy('#other');
    await copy('#plain');
    await expect.poll(clipboardWrites).toEqual(['first line']);
    await page.evaluate(() => window.releaseWrites.shift()!());
    await expect.poll(clipboardWrites).toEqual(['first line', 'second', 'only plain']);
    await expect
      .poll(() =>
        page.evaluate(() => window.shellCalls.filter((call) => call.command === 'log_diagnostic').map((c) => c.args)),
      )
      .toEqual([{ payload: { event: 'clipboard.windows_write_failed', detail: { error: '剪贴板被占用' } } }]);
    expect(await page.evaluate(() => window.consoleErrors)).toEqual([
      '[clipboard] Windows 系统剪贴板写入失败 剪贴板被占用',
    ]);
  });

  it('copies through a real shortcut', async () => {
    const { x, y } = await centre('#copyable');
    await page.mouse.click(x, y, { clickCount: 3 });
    await page.keyboard.press('Control+C');
    await expect.poll(clipboardWrites).toEqual(['first line']);
  });
});

describe('selection style', () => {
  it('selects copyable text and text in fields, nothing else', async () => {
    await openPage(
      '<p id="plain">plain words here</p><p id="copyable" class="copyableText">copy these words</p><input id="field" value="typed words">',
      true,
    );
    const drag = async (selector: string) => {
      const box = (await page.locator(selector).boundingBox())!;
      await page.mouse.move(box.x + 2, box.y + box.height / 2);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width - 2, box.y + box.height / 2, { steps: 5 });
      await page.mouse.up();
    };
    await drag('#plain');
    expect(await page.evaluate(() => document.getSelection()!.toString())).toBe('');
    await drag('#copyable');
    expect(await page.evaluate(() => document.getSelection()!.toString())).toContain('copy these');
    await drag('#field');
    expect(
      await page.evaluate(() => {
        const field = document.getElementById('field') as HTMLInputElement;
        return field.value.slice(field.selectionStart!, field.selectionEnd!);
      }),
    ).toContain('typed');
  });
});

describe('macOS selection guard', () => {
  beforeEach(async () => {
    await openPage(
      `<p id="plain" style="user-select:text">plain words here</p>
       <p id="copyable" class="copyableText">copy these words</p>
       <button id="control" data-copyable-control="true" style="font:16px sans-serif;padding:8px 40px"><span class="copyableText">tag text</span></button>`,
      true,
    );
    await page.evaluate(() => {
      window.guards.installTextSelectionGuard();
      window.clicks = 0;
      document.getElementById('control')!.addEventListener('click', () => (window.clicks += 1));
    });
  });

  const selectionText = () => page.evaluate(() => document.getSelection()!.toString());
  const nextFrame = () =>
    page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));

  async function dragAcross(selector: string) {
    const box = (await page.locator(selector).boundingBox())!;
    await page.mouse.move(box.x + 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width - 2, box.y + box.height / 2, { steps: 5 });
    await page.mouse.up();
    await nextFrame();
    await nextFrame();
  }

  it('marks the root and adds the overlay once', async () => {
    await page.evaluate(() => window.guards.installTextSelectionGuard());
    expect(
      await page.evaluate(() => ({
        root: document.documentElement.classList.contains('macNimbrelTextSelection'),
        overlays: document.querySelectorAll('.macNimbrelSelectionOverlay[aria-hidden="true"]').length,
      })),
    ).toEqual({ root: true, overlays: 1 });
  });

  it('a drag that starts on text not meant for copying selects nothing', async () => {
    await dragAcross('#plain');
    expect(await selectionText()).toBe('');
  });

  it('a drag over copyable text selects it and draws the overlay', async () => {
    await dragAcross('#copyable');
    expect(await selectionText()).toContain('copy these');
    const boxes = await page.evaluate(() =>
      Array.from(document.querySelectorAll('.macNimbrelSelectionOverlay > i')).map(
        (box) => (box as HTMLElement).style.width,
      ),
    );
    expect(boxes).toHaveLength(1);
    expect(parseFloat(boxes[0]!)).toBeGreaterThan(50);
  });

  it('cancels a copy that holds no copyable text and drops the selection', async () => {
    const result = await page.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(document.getElementById('plain')!);
      document.getSelection()!.addRange(range);
      const event = new ClipboardEvent('copy', { clipboardData: new DataTransfer(), bubbles: true, cancelable: true });
      document.getElementById('plain')!.dispatchEvent(event);
      return { prevented: event.defaultPrevented, ranges: document.getSelection()!.rangeCount };
    });
    expect(result).toEqual({ prevented: true, ranges: 0 });
  });

  it.each([
    [3, 1],
    [4, 0],
  ])('a press on a copyable control that moves %i px clicks it %i times', async (distance, clicks) => {
    const { x, y } = await centre('#control span');
    await page.mouse.move(x, y);
    await page.mouse.down();
    // Straight down: the caret stays put, so no selection touches the control.
    await page.mouse.move(x, y + distance);
    await page.mouse.up();
    await nextFrame();
    expect(await page.evaluate(() => window.clicks)).toBe(clicks);
  });
});
