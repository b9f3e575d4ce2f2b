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

const textModule = (name: string) => resolve(__dirname, '../../web/core/text', name);

beforeAll(async () => {
  browser = await launchChromium();
  page = await browser.newPage();
  await page.setContent('<!doctype html><html><body><div id="out"></div></body></html>');
  await page.addScriptTag({ content: await bundleForPage(textModule('richText.ts'), 'richText') });
  await page.addScriptTag({ content: await bundleForPage(textModule('sanitizeWithDom.ts'), 'parserPath') });
  await page.addScriptTag({ content: await bundleForPage(textModule('richTextScan.ts'), 'scan') });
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

/** A small seeded generator, so a failing case can be made again from the seed. */
function generator(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const pick = <T>(items: readonly T[]): T => items[Math.floor(next() * items.length)]!;
  return { next, pick };
}

const TAGS = [
  ...['a', 'b', 'br', 'div', 'em', 'i', 'img', 'li', 'ol', 'p', 'span', 'strong', 'u', 'ul', 'video', 's', 'mark'],
  ...['table', 'tr', 'td', 'select', 'option', 'textarea', 'script', 'style', 'template', 'noscript', 'title'],
  ...['svg', 'math', 'mtext', 'mglyph', 'foreignObject', 'desc', 'frameset', 'frame', 'form', 'button', 'pre', 'h1'],
];
const ATTRIBUTES = [
  'title="t"',
  'href="https://x.cn/"',
  'href="javascript:alert(1)"',
  'src="/a.png"',
  'src=x',
  'alt="<b>"',
  'style="color: red; background:url(x)"',
  'onerror="alert(1)"',
  'xlink:href="javascript:1"',
  'poster="/p.png"',
];
const TEXTS = [
  'x',
  ' ',
  '中文',
  '&amp;',
  '&lt;p&gt;',
  '&',
  '<',
  '>',
  '"',
  '\u00a0',
  '\n',
  '<!--c-->',
  '<!--',
  '-->',
  ']]>',
];

/** Markup of random, often broken nesting: enough to reach the parser's odd corners. */
function randomMarkup(random: ReturnType<typeof generator>): string {
  const open: string[] = [];
  let html = '';
  const steps = 1 + Math.floor(random.next() * 24);
  for (let step = 0; step < steps; step++) {
    const roll = random.next();
    if (roll < 0.4) {
      const tag = random.pick(TAGS);
      const attributes = random.next() < 0.5 ? ` ${random.pick(ATTRIBUTES)}` : '';
      html += `<${tag}${attributes}>`;
      open.push(tag);
    } else if (roll < 0.6 && open.length > 0) {
      html += `</${open.splice(Math.floor(random.next() * open.length), 1)[0]}>`;
    } else {
      html += random.pick(TEXTS);
    }
  }
  return html;
}

describe('sanitizeRichHtml over generated markup', () => {
  const inputs = [
    ...hostile.map(([, html]) => html),
    ...Array.from({ length: 1500 }, (_, index) => randomMarkup(generator(index + 1))),
  ];

  it.each([{}, { allowFormatting: true, allowVideo: false }])(
    'answers a string that sanitises to itself, with %o',
    async (options) => {
      const failures = await page.evaluate(
        ({ sources, sanitizeOptions }) => {
          const api = (window as unknown as { richText: { sanitizeRichHtml(h: string, o?: object): string } }).richText;
          const found: { source: string; once?: string; twice?: string; error?: string }[] = [];
          for (const source of sources) {
            try {
              const once = api.sanitizeRichHtml(source, sanitizeOptions);
              const twice = api.sanitizeRichHtml(once, sanitizeOptions);
              if (typeof once !== 'string' || once !== twice) found.push({ source, once, twice });
            } catch (error) {
              found.push({ source, error: String(error) });
            }
          }
          return found;
        },
        { sources: inputs, sanitizeOptions: options },
      );
      expect(failures).toEqual([]);
    },
  );

  it('gives plain text without the parser the answer of the parser path', async () => {
    const random = generator(20260630);
    const alphabet = ['a', '中', '😀', ' ', '\t', '\n', '\r', '\f', '>', '"', "'", '=', '/', '\\', '\u00a0', '\u0000'];
    const more = ['\u2028', '\u3000', '\ufeff', '\ud800', '\u0085', ';', '#'];
    const texts = Array.from({ length: 3000 }, () =>
      Array.from({ length: Math.floor(random.next() * 12) }, () => random.pick([...alphabet, ...more])).join(''),
    );
    const differences = await page.evaluate((sources) => {
      const { richText, parserPath } = window as unknown as {
        richText: { sanitizeRichHtml(h: string): string };
        parserPath: { sanitizeWithDom(h: string, o: object): string };
      };
      return sources
        .filter((source) => source.trim() !== '')
        .map((source) => ({
          source,
          fast: richText.sanitizeRichHtml(source),
          parsed: parserPath.sanitizeWithDom(source, {}),
        }))
        .filter(({ fast, parsed }) => fast !== parsed);
    }, texts);
    expect(differences).toEqual([]);
  });
});

const SCANNED_TAGS = ['a', 'b', 'br', 'div', 'p', 'span', 'li', 'ul', 'img', 'IMG', 'em', 'font', 'h1', 'hr', 'mark'];
const SCANNED_ATTRIBUTES = [
  'src="/a.png"',
  "src='https://x.cn/a.png?a=1&amp;b=2'",
  'src=/u/../a.png',
  'src="a.png"',
  'SRC = "/b.png"',
  'src="/a.png" src="x"',
  'src="x" src="/a.png"',
  'src',
  'src=" /a.png "',
  'src="/a&#46;png"',
  'title="a>b"',
  "alt='<p>'",
  'class=x/',
  '=src="/a.png"',
  '/',
  'src="/a&#10;.png"',
  'src="&lt;"',
];
const SCANNED_TEXTS = [
  ...['x', ' ', '中文', '😀', '\n', '\r\n', '\r', '\t', '\f', '\u00a0', '\u3000', '"', "'", '>', '< ', '<1', '<中'],
  ...['&amp;', '&lt;b&gt;', '&nbsp;', '&quot;', '&apos;', '&#65;', '&#x4e2d;', '&#128512;', '& ', '&;'],
];
/** Texts the scan leaves to the parser: rare, so that most generated texts still take the scan. */
const PARSER_TEXTS = ['&amp', '&copy;', '&#0;', '&#x80;', '&#13;', '<!--c-->', '</>', '<?x>', '<video src="/v.mp4">'];

/** Markup mostly of the tags and references the scan reads itself, with some it leaves to the parser. */
function scannedMarkup(random: ReturnType<typeof generator>): string {
  let html = '';
  const steps = 1 + Math.floor(random.next() * 16);
  for (let step = 0; step < steps; step++) {
    const roll = random.next();
    const tag = random.pick(SCANNED_TAGS);
    if (roll < 0.3) html += `<${tag}${random.next() < 0.5 ? ` ${random.pick(SCANNED_ATTRIBUTES)}` : ''}>`;
    else if (roll < 0.45) html += `</${tag}>`;
    else html += random.next() < 0.02 ? random.pick(PARSER_TEXTS) : random.pick(SCANNED_TEXTS);
  }
  return html;
}

describe('plain text and previews of rich text', () => {
  it('answer what the sanitised, parsed document shows', async () => {
    const random = generator(20260306);
    const inputs = [
      ...Array.from({ length: 4000 }, () => scannedMarkup(random)),
      ...Array.from({ length: 500 }, (_, index) => randomMarkup(generator(index + 7000))),
    ];
    const { differences, scanned } = await page.evaluate((sources) => {
      const { richText, parserPath } = window as unknown as {
        richText: { htmlToText(h: string): string; hasImage(h: string): boolean; hasVideo(h: string): boolean };
        parserPath: { sanitizeWithDom(h: string, o: object): string; parseInert(h: string): HTMLElement };
      };
      const scan = (window as unknown as { scan: { scanRichText(h: string): unknown } }).scan;
      // The rule: a text without a tag is answered as written; otherwise the sanitised document decides.
      const expected = (source: string) => {
        if (!/<[a-z][\s\S]*>/i.test(source)) return { text: source.trim(), image: false, video: false };
        const body = parserPath.parseInert(source.trim() ? parserPath.sanitizeWithDom(source, {}) : '');
        return {
          text: (body.textContent ?? '').trim(),
          image: body.querySelector('img') !== null,
          video: body.querySelector('video') !== null,
        };
      };
      const found = sources
        .map((source) => ({
          source,
          answer: {
            text: richText.htmlToText(source),
            image: richText.hasImage(source),
            video: richText.hasVideo(source),
          },
          expected: expected(source),
        }))
        .filter(({ answer, expected: want }) => JSON.stringify(answer) !== JSON.stringify(want));
      return { differences: found, scanned: sources.filter((source) => scan.scanRichText(source)).length };
    }, inputs);
    expect(differences).toEqual([]);
    // Most generated texts must take the scan, or the comparison proves little.
    expect(scanned).toBeGreaterThan(2500);
  });
});
