// @vitest-environment node
import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient, type BuiltClient } from '../support/builtClient';

interface Box {
  name: string;
  left: number;
  top: number;
  right: number;
  bottom: number;
}

// The shell's page global, answering every command: enough for the frameless Linux window, whose
// page draws the title bar and keeps the window buttons' corner free.
const FAKE_SHELL = `
  let nextId = 1;
  window.__NIMBREL_INTERNALS__ = {
    invoke: (command) => Promise.resolve(command === 'plugin:event|listen' ? nextId++ : null),
    transformCallback: () => nextId++,
  };
`;

const STYLES = {
  default: {},
  classic: {
    'agent-style': 'corvane',
    'agent-style-colors': '{"corvane":"#1C1C1C"}',
    'agent-style-colors-version': '2',
  },
};
type StyleName = keyof typeof STYLES;

// Sizes the window allows (its minimum is 680 × 484), the ones that used to crowd the bar or cut the rail.
const SIZES = [
  { width: 680, height: 484 },
  { width: 720, height: 820 },
  { width: 1200, height: 600 },
  { width: 760, height: 561 },
  { width: 800, height: 681 },
  { width: 800, height: 740 },
];
const SHOTS = process.env.VELMORA_SCREENSHOT_DIR;

async function openShell(client: BuiltClient, style: StyleName, desktop: boolean): Promise<Page> {
  const page = await client.newPage();
  await page.addInitScript(
    ([entries, shell]) => {
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
      if (shell) new Function(shell)();
    },
    [STYLES[style], desktop ? FAKE_SHELL : ''] as const,
  );
  await signIn(client, page, 'owner01');
  if (desktop) await page.locator('.shellWindowButtons').waitFor();
  return page;
}

/** The boxes of the bar's visible parts and of the window buttons, in page coordinates. */
const topBarBoxes = (page: Page) =>
  page.evaluate(() => {
    const boxOf = (name: string, element: Element) => {
      const { left, top, right, bottom } = element.getBoundingClientRect();
      return { name, left, top, right, bottom };
    };
    const parts = [
      ...document.querySelectorAll('.shellBrand, .topFigure, .topBarRight > *, header[aria-label="窗口控制"]'),
    ].filter((element) => element.getClientRects().length > 0);
    return parts.map((element) => boxOf(element.getAttribute('aria-label') ?? element.textContent ?? '', element));
  });

const overlaps = (a: Box, b: Box) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

describe.skipIf(!builtClientPort)('agent shell at the window sizes', () => {
  const client = useBuiltClient();

  it.each([
    ['default', false],
    ['classic', false],
    ['default', true],
    ['classic', true],
  ] as const)('%s style (desktop frame %s): bar parts apart, every rail entry in view', async (style, desktop) => {
    const page = await openShell(client, style, desktop);
    for (const size of SIZES) {
      await page.setViewportSize(size);
      await page.waitForFunction(() => !document.querySelector('.ant-tooltip:not(.ant-tooltip-hidden)'));
      if (SHOTS) {
        await mkdir(SHOTS, { recursive: true });
        const name = `${style}-${desktop ? 'desktop' : 'browser'}-${size.width}x${size.height}.png`;
        await page.screenshot({ path: resolve(SHOTS, name) });
      }
      const boxes = await topBarBoxes(page);
      const at = `${size.width}×${size.height}`;
      expect(boxes.length, at).toBeGreaterThan(5);
      for (const box of boxes) expect(box.right, `${box.name} at ${at}`).toBeLessThanOrEqual(size.width);
      const crowded = boxes.flatMap((a, i) =>
        boxes.slice(i + 1).flatMap((b) => (overlaps(a, b) ? [`${a.name} / ${b.name}`] : [])),
      );
      expect(crowded, at).toEqual([]);

      const cut = await page.evaluate(() => {
        const rail = document.querySelector('.shellRail')!.getBoundingClientRect();
        const list = document.querySelector('.railItems')!.getBoundingClientRect();
        const inside = (outer: DOMRect, inner: DOMRect) =>
          inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5;
        const out: string[] = [];
        if (rail.bottom > window.innerHeight) out.push('rail');
        for (const item of document.querySelectorAll('.railItem, .railTool')) {
          const box = item.getBoundingClientRect();
          const clip = item.classList.contains('railItem') ? list : rail;
          if (!inside(clip, box)) out.push(item.textContent || item.getAttribute('aria-label') || '?');
        }
        return out;
      });
      expect(cut, at).toEqual([]);
    }
  });
});

describe.skipIf(!builtClientPort)('rail icons', () => {
  const client = useBuiltClient();

  it('take the colour of their labels in both styles and every theme colour', async () => {
    const page = await openShell(client, 'default', false);
    await page.locator('.railTool[aria-label^="风格 / 主题色"]').click();
    const panel = page.locator('.themePopover');
    const presets = await panel
      .locator('.themeSwatch')
      .evaluateAll((swatches) => swatches.map((swatch) => swatch.getAttribute('aria-label')!));
    expect(presets).toContain('经典黑');
    const mismatched: string[] = [];
    for (const style of ['默认风格', '经典风格']) {
      await panel.getByText(style, { exact: true }).click();
      for (const preset of presets) {
        await panel.locator(`.themeSwatch[aria-label="${preset}"]`).click();
        await expect.poll(() => panel.locator('.themeSwatchActive').getAttribute('aria-label')).toBe(preset);
        const colours = await page.locator('.railItem').evaluateAll((items) =>
          items.map((item) => {
            const colourOf = (selector: string) => getComputedStyle(item.querySelector(selector)!).color;
            return { label: item.textContent!, icon: colourOf('.railIcon svg'), text: colourOf('.railLabel') };
          }),
        );
        for (const { label, icon, text } of colours) {
          if (icon !== text) mismatched.push(`${style} ${preset} ${label}: ${icon} ≠ ${text}`);
        }
      }
    }
    expect(mismatched).toEqual([]);
    // Two styles by every preset: a long walk on a loaded machine.
  }, 180_000);
});

describe.skipIf(!builtClientPort)('page headers at the smallest window', () => {
  const client = useBuiltClient();

  it('hold their titles and tools and no empty space, on every service page', async () => {
    const page = await openShell(client, 'default', false);
    await page.setViewportSize({ width: 680, height: 484 });
    const padded: string[] = [];
    for (const route of ['visitors', 'messages', 'customers', 'reports', 'monitor', 'tickets', 'agents', 'robot']) {
      await page.evaluate((path) => (window.location.hash = `#/${path}`), route);
      const header = page.locator('.pageHeader');
      await header.waitFor();
      // How much taller the titles' and the tools' boxes are than what they draw.
      const spare = await header.evaluate((element) =>
        [...element.children].reduce((sum, part) => {
          const drawn = [...part.children].map((child) => child.getBoundingClientRect());
          const height = Math.max(...drawn.map((box) => box.bottom)) - Math.min(...drawn.map((box) => box.top));
          return sum + part.getBoundingClientRect().height - height;
        }, 0),
      );
      if (spare > 1) padded.push(`${route}: ${Math.round(spare)} px`);
    }
    expect(padded).toEqual([]);
  });
});

describe.skipIf(!builtClientPort)('a conversation at the smallest window', () => {
  const client = useBuiltClient();

  it.each(['default', 'classic'] as const)(
    '%s style: every part in one piece and nothing run together',
    async (style) => {
      const page = await openShell(client, style, true);
      await page.setViewportSize({ width: 680, height: 484 });
      await page.locator('.sidePanel .convItem[data-list-key^="visitor:"]').first().click();
      await page.locator('.chatBody .bubble').first().waitFor();
      const faults: string[] = [];
      const boxOf = (selector: string) =>
        page
          .locator(selector)
          .first()
          .evaluate((element) => element.getBoundingClientRect().toJSON() as Box);

      const header = await boxOf('.chatHeader');
      if (header.bottom - header.top > 64) faults.push(`chat header ${header.bottom - header.top} px tall`);
      const list = await boxOf('.chatBody');
      const composer = await boxOf('[data-testid="message-composer"]');
      if (list.bottom - list.top <= composer.bottom - composer.top)
        faults.push('message list not taller than composer');
      const name = await boxOf('[data-list-key^="system:"] .convName');
      const time = await boxOf('[data-list-key^="system:"] .convTime');
      if (name.right > time.left) faults.push('system entry title runs into its time');

      const toggle = page.locator('button[aria-controls="workbench-detail-drawer"]');
      await toggle.hover();
      const tip = page.locator('.ant-tooltip:not(.ant-tooltip-hidden)', { hasText: '右侧面板' });
      await tip.waitFor({ timeout: 15_000 });
      const tipBox = await boxOf('.ant-tooltip:not(.ant-tooltip-hidden)');
      if (tipBox.left < 0 || tipBox.right > 680 || tipBox.top < 48) faults.push('panel tooltip clipped');

      await toggle.click();
      await page.locator('.ant-drawer-inline .ant-tabs-tab', { hasText: '备注' }).click();
      const add = page.getByRole('button', { name: '添加会话备注' });
      await add.waitFor({ timeout: 15_000 });
      const addBox = (await add.boundingBox())!;
      const firstNote = (await page
        .locator('.ant-drawer-inline .ant-tabs-tabpane-active .ant-timeline-item-content')
        .first()
        .boundingBox())!;
      if (addBox.y + addBox.height > firstNote.y) faults.push('add-note button over the first note');
      const wide = await page.evaluate(() =>
        [document.documentElement, ...document.querySelectorAll('.chatBody, .ant-drawer-body')]
          .filter((element) => element.scrollWidth > element.clientWidth)
          .map((element) => element.className || element.tagName),
      );
      if (wide.length) faults.push(`horizontal scrolling in ${wide.join(', ')}`);

      await page.evaluate(() => (window.location.hash = '#/settings'));
      await page.locator('.ant-tabs-tab').first().waitFor();
      const cut = await page.evaluate(() => {
        const nav = document.querySelector('.ant-tabs-nav-wrap')!.getBoundingClientRect();
        return [...document.querySelectorAll('.ant-tabs-nav-list > .ant-tabs-tab')]
          .filter((tab) => {
            const box = tab.getBoundingClientRect();
            return box.right > nav.right + 0.5 || box.left < nav.left - 0.5;
          })
          .map((tab) => tab.textContent);
      });
      if (cut.length) faults.push(`settings tabs cut: ${cut.join(', ')}`);
      expect(faults).toEqual([]);
    },
  );
});
