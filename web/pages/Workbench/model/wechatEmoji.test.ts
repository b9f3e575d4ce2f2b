// @vitest-environment node
import { isValidElement, type ReactElement, type ReactNode } from 'react';
import { describe, expect, it } from 'vitest';
import { renderWechatEmoji, wechatEmojiToText } from './wechatEmoji';
import { WechatEmojiCodes } from './wechatEmojiTable';

const codes = WechatEmojiCodes.flatMap((row) => row.codes);
const emojiOf = (code: string) => WechatEmojiCodes.find((row) => row.codes.includes(code))?.emoji;

type SpanProps = { className: string; title: string; 'aria-label': string; children: string };
const spans = (node: ReactNode) =>
  (Array.isArray(node) ? node : [node]).filter(isValidElement) as ReactElement<SpanProps>[];

describe('face code table', () => {
  it('has the shape WeChat sends: 100 rows, 285 distinct codes, 91 distinct emoji', () => {
    expect(WechatEmojiCodes).toHaveLength(100);
    expect(new Set(codes).size).toBe(285);
    expect(codes).toHaveLength(285);
    expect(codes.filter((code) => code.startsWith('['))).toHaveLength(191);
    expect(codes.filter((code) => code.startsWith('/'))).toHaveLength(94);
    expect(new Set(WechatEmojiCodes.map((row) => row.emoji)).size).toBe(91);
  });

  it('names its rows in table order by their first code', () => {
    const firsts = WechatEmojiCodes.map((row) => row.codes[0]);
    expect(firsts.slice(0, 3)).toEqual(['[微笑]', '[撇嘴]', '[色]']);
    expect(firsts.slice(87, 91)).toEqual(['[爱你]', '[NO]', '[OK]', '[Party]']);
    expect(firsts.at(-1)).toBe('[社会社会]');
  });

  it.each([
    ['\u{1F60A}', ['[微笑]', '[Smile]', '/::)']],
    ['\u{1F622}', ['[流泪]', '[Sob]', '/::<', "/::'("]],
    ['\u{1F620}', ['[发怒]', '[Angry]', '/::@', '/:@']],
    ['\u{1F61C}', ['[调皮]', '[Tongue]', '/::P', '/:P']],
    ['\u{1F4A3}', ['[炸弹]', '[Bomb]', '/:bome', '/:bomb']],
    ['\u{1F91D}', ['[握手]', '[Shake]', '/:share', '/:shake']],
    ['\u{1F62D}', ['[大哭]', '[Cry]']],
    ['\u{1F44C}', ['[OK]', '/:ok']],
    ['\u{1F624}', ['[左哼哼]', '[Bah！L]', '/:<@', '[酷]', '[右哼哼]']],
    ['\u{1F973}', ['[Party]', '[庆祝]', '[庆祝一下]']],
    ['\u{1F645}', ['[NO]', '[Nuh-uh]', '/:no']],
    ['\u{1F4AF}', ['[666]']],
    ['\u{1F62E}\u200D\u{1F4A8}', ['[叹气]']],
  ])('maps the codes of %s', (emoji, rowCodes) => {
    for (const code of rowCodes) expect(emojiOf(code)).toBe(emoji);
  });
});

describe('renderWechatEmoji', () => {
  it('leaves a text without codes as it is', () => {
    expect(renderWechatEmoji('你好 / [ok]', 'face')).toBe('你好 / [ok]');
  });

  it('renders each code as a labelled span between plain pieces', () => {
    const rendered = renderWechatEmoji('[微笑][Smile]/::) 好', 'face') as ReactNode[];
    const faces = spans(rendered);
    expect(faces.map((face) => face.props.children)).toEqual(['\u{1F60A}', '\u{1F60A}', '\u{1F60A}']);
    expect(faces.map((face) => face.props.title)).toEqual(['[微笑]', '[Smile]', '/::)']);
    expect(faces[0]?.props).toMatchObject({ className: 'face', 'aria-label': '[微笑]' });
    expect(rendered.at(-1)).toBe(' 好');
  });

  it.each([
    ['/:P-(', '[委屈]'],
    ['/:@@', '[拳头]'],
    ["/::'(", '[流泪]'],
  ])('lets the longest code win: %s', (text, row) => {
    const faces = spans(renderWechatEmoji(text, 'face'));
    expect(faces).toHaveLength(1);
    expect(faces[0]?.props.children).toBe(emojiOf(row));
  });
});

describe('wechatEmojiToText', () => {
  it.each([
    ['谢谢[强]/:P-(', '谢谢\u{1F44D}\u{1F97A}'],
    ['/:@@!', '\u{1F44A}!'],
    ['[收到不支持的消息类型，暂无法显示]', '微信表情包，微信接口未返回原图'],
    ['plain', 'plain'],
    ['[[微笑]]', '[\u{1F60A}]'],
    ['//::)/::)x', '/\u{1F60A}\u{1F60A}x'],
    ['[微笑', '[微笑'],
  ])('%s', (text, expected) => {
    expect(wechatEmojiToText(text)).toBe(expected);
  });

  it('replaces every code of the table, also between other text', () => {
    expect(codes.map((code) => wechatEmojiToText(`a${code}b`))).toEqual(codes.map((code) => `a${emojiOf(code)}b`));
  });
});
