// Draws the channel marks: round 64 × 64 pictures, each a coloured disc with a glyph that
// tells the platform apart even at avatar size. Run it after changing a design:
//   node scripts/artwork/make-channel-icons.mjs
import { writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const outDir = join(here, '../../web/core/tables/channel-icons');

const disc = (fill, inner, ring = '') =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">` +
  `<circle cx="32" cy="32" r="32" fill="${fill}"/>${ring}${inner}</svg>`;
const glyph = (text, color = '#fff', size = 30, weight = 700) =>
  `<text x="32" y="33" font-family="Noto Sans CJK SC, sans-serif" font-size="${size}" font-weight="${weight}" ` +
  `fill="${color}" text-anchor="middle" dominant-baseline="central">${text}</text>`;

const BLUE = '#2F80ED';
const designs = {
  h5: disc(
    '#fff',
    '<path d="M18 12h28l-2.6 32L32 50l-11.4-6z" fill="#E34F26"/>' +
      '<path d="M25 20h14.5l-.5 5H30.5l.4 4.5H38l-1 11-5 1.6-5-1.6-.4-4.5h4.3l.2 1.6 1 .4 1-.4.3-3.7H26z" fill="#fff"/>',
    '<circle cx="32" cy="32" r="31" fill="none" stroke="#E5E7EB" stroke-width="2"/>',
  ),
  web: disc(
    BLUE,
    '<g fill="none" stroke="#fff" stroke-width="3"><circle cx="32" cy="32" r="17"/><ellipse cx="32" cy="32" rx="7" ry="17"/>' +
      '<path d="M15 32h34M18 23h28M18 41h28"/></g>',
  ),
  app: disc(
    BLUE,
    '<rect x="22" y="13" width="20" height="38" rx="4" fill="none" stroke="#fff" stroke-width="3"/>' +
      '<path d="M28 17h8" stroke="#fff" stroke-width="2.5" stroke-linecap="round"/><circle cx="32" cy="45" r="2.2" fill="#fff"/>',
  ),
  unknown: disc(BLUE, glyph('?', '#fff', 36)),
  baidu: disc('#2932E1', glyph('百')),
  search360: disc('#19B955', glyph('360', '#fff', 22, 800)),
  sogou: disc('#FB6022', glyph('搜')),
  shenma: disc('#E6162D', glyph('神')),
  bing: disc('#008373', glyph('b', '#fff', 36)),
  google: disc(
    '#fff',
    glyph('G', '#4285F4', 36, 800),
    '<circle cx="32" cy="32" r="31" fill="none" stroke="#E5E7EB" stroke-width="2"/>',
  ),
  yahoo: disc('#6001D2', glyph('Y!', '#fff', 26, 800)),
  duckduckgo: disc('#DE5833', glyph('D', '#fff', 34, 800)),
  yandex: disc('#FC3F1D', glyph('Я', '#fff', 34, 800)),
  youdao: disc('#E02433', glyph('有')),
  quark: disc('#4F6BF6', glyph('夸')),
  tencent_ads: disc('#1E6FFF', glyph('广')),
  oceanengine: disc('#325AB4', glyph('巨')),
  wechat: disc('#07C160', glyph('微')),
  official_account: disc('#0E8F4E', glyph('公')),
  mini_program: disc('#6467F0', glyph('小')),
  wecom: disc('#2B7CE9', glyph('企')),
  qq: disc('#12B7F5', glyph('Q', '#fff', 34, 800)),
  alipay: disc('#1677FF', glyph('支')),
  weibo: disc('#E6162D', glyph('博', '#FFD400')),
  zhihu: disc('#0066FF', glyph('知')),
  bilibili: disc('#FB7299', glyph('B', '#fff', 34, 800)),
  toutiao: disc('#F04142', glyph('头')),
  tiktok: disc('#010101', glyph('T', '#25F4EE', 34, 800)),
  redbook: disc('#FF2442', glyph('红')),
  douyin: disc('#1C0B1B', glyph('抖', '#FE2C55')),
  kuaishou: disc('#FF4906', glyph('快')),
  meituan: disc('#FFD100', glyph('美', '#222')),
};

// The fixed consult link is a small vector glyph, written as it stands.
const fixedLink =
  '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">' +
  '<circle cx="16" cy="16" r="16" fill="#1677FF"/>' +
  '<g fill="none" stroke="#fff" stroke-width="2.4" stroke-linecap="round">' +
  '<path d="M14.5 18.5l-1.8 1.8a3.2 3.2 0 0 1-4.5-4.5l2.8-2.8a3.2 3.2 0 0 1 4.5 0"/>' +
  '<path d="M17.5 13.5l1.8-1.8a3.2 3.2 0 0 1 4.5 4.5l-2.8 2.8a3.2 3.2 0 0 1-4.5 0"/>' +
  '<path d="M13 19l6-6"/></g></svg>';
await writeFile(join(outDir, 'fixed_link.svg'), `${fixedLink}\n`);

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update'],
});
const page = await browser.newPage({ viewport: { width: 64, height: 64 } });
for (const [id, svg] of Object.entries(designs)) {
  await page.setContent(`<html><body style="margin:0;background:transparent">${svg}</body></html>`);
  await page.screenshot({
    path: join(outDir, `${id}.png`),
    omitBackground: true,
    clip: { x: 0, y: 0, width: 64, height: 64 },
  });
}
await browser.close();
console.log(`wrote ${Object.keys(designs).length + 1} channel marks to ${outDir}`);
