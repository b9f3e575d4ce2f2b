// @vitest-environment node
import { resolve } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { bundleForPage } from '../support/bundle';
import { launchChromium } from '../support/chromium';

// Each payload tries to set window.__pwned; none may succeed once its sanitised form is in a live page.
const hostile: [string, string][] = [
  ['javascript link', '<a href="javascript:window.__pwned=1">x</a>'],
  ['javascript link with Unicode blanks', '<a href="\u00a0\u2028java\tscript:window.__pwned=1">x</a>'],
  ['vbscript link', '<a href="vbscript:msgbox(1)">x</a>'],
  ['data link', '<a href="data:text/html,<script>parent.__pwned=1</script>">x</a>'],
  [
    'event handler',
    '<p onmouseover="window.__pwned=1" onclick="window.__pwned=1">x</p><img src="/a.png" onload="window.__pwned=1" onerror="window.__pwned=1">',
  ],
  [
    'svg payload',
    '<svg><script>window.__pwned=1</script><a xlink:href="javascript:window.__pwned=1"><text>x</text></a><animate onbegin="window.__pwned=1"/></svg>',
  ],
  ['svg style breakout', '<svg><style><img src=x onerror="window.__pwned=1"></style></svg>'],
  ['math payload', '<math><mtext><table><mglyph><style><img src=x onerror="window.__pwned=1">'],
  ['srcset', '<img src="/a.png" srcset="javascript:window.__pwned=1 1x">'],
  ['style url', '<p style="background:url(javascript:window.__pwned=1)">x</p>'],
  ['noscript trick', '<noscript><p title="</noscript><img src=x onerror=window.__pwned=1>"></noscript>'],
  ['textarea trick', '<textarea></textarea><img src=x onerror=window.__pwned=1></textarea>'],
  [
    'template trick',
    '<template><img src=x onerror="window.__pwned=1"></template><div><template><script>window.__pwned=1</script></template></div>',
  ],
  [
    'iframe',
    '<iframe src="javascript:parent.__pwned=1"></iframe><iframe srcdoc="<script>parent.__pwned=1</script>"></iframe>',
  ],
  [
    'form',
    '<form action="javascript:window.__pwned=1"><button formaction="javascript:window.__pwned=1">go</button></form>',
  ],
  ['base', '<base href="javascript:window.__pwned=1//"><a href="/x">x</a>'],
  ['meta refresh', '<meta http-equiv="refresh" content="0;url=javascript:window.__pwned=1">'],
  [
    'video poster and source',
    '<video src="javascript:1" poster="javascript:window.__pwned=1"><source src="javascript:1"></video>',
  ],
  [
    'mxss comment',
    '<!--<img src=x onerror=window.__pwned=1>--><p>x</p><!-- --!><img src=x onerror=window.__pwned=1> -->',
  ],
];

let browser: Browser;
let page: Page;

beforeAll(async () => {
  browser = await launchChromium();
  page = await browser.newPage();
  await page.setContent('<!doctype html><html><body><div id="out"></div></body></html>');
  await page.addScriptTag({
    content: await bundleForPage(resolve(__dirname, '../../web/core/text/richText.ts'), 'richText'),
  });
}, 30000);

afterAll(async () => {
  await browser?.close();
});

const ALLOWED = new Set([
  'A',
  'B',
  'BR',
  'DIV',
  'EM',
  'I',
  'IMG',
  'LI',
  'OL',
  'P',
  'SPAN',
  'STRONG',
  'U',
  'UL',
  'VIDEO',
  'S',
  'STRIKE',
  'MARK',
]);

describe('sanitizeRichHtml in Chromium', () => {
  it.each(hostile)('%s', async (_name, html) => {
    const found = await page.evaluate(async (source) => {
      const api = (window as unknown as { richText: { sanitizeRichHtml(h: string, o?: object): string } }).richText;
      const out = document.getElementById('out')!;
      const clean = api.sanitizeRichHtml(source, { allowFormatting: true });
      out.innerHTML = clean;
      for (const element of Array.from(out.querySelectorAll('*'))) {
        element.dispatchEvent(new MouseEvent('mouseover', { bubbles: true }));
        (element as HTMLElement).click?.();
      }
      await new Promise((done) => setTimeout(done, 50));
      // What the live page made of the output: every element with its attributes.
      const elements = Array.from(out.querySelectorAll('*'), (element) => ({
        tag: element.tagName,
        attributes: Array.from(element.attributes, (attribute) => [attribute.name, attribute.value]),
      }));
      return { clean, elements, pwned: (window as unknown as { __pwned?: number }).__pwned };
    }, html);
    expect(found.pwned, found.clean).toBeUndefined();
    for (const { tag, attributes } of found.elements) {
      expect(ALLOWED.has(tag), `${tag} in ${found.clean}`).toBe(true);
      for (const [name, value] of attributes) {
        expect(name, found.clean).not.toMatch(/^on|srcset|formaction|xlink/i);
        if (name === 'href' || name === 'src' || name === 'poster')
          expect(value, found.clean).toMatch(/^(https?:\/\/|\/(?!\/))/);
        if (name === 'style') expect(value, found.clean).not.toMatch(/url\(|expression/i);
      }
    }
  });
});
