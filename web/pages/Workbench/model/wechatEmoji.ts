import { createElement, type ReactNode } from 'react';
import { WechatEmojiCodes } from './wechatEmojiTable';

const emojiByCode = new Map<string, string>();
for (const { emoji, codes } of WechatEmojiCodes) {
  for (const code of codes) emojiByCode.set(code, emoji);
}

const escapeForPattern = (code: string) => code.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');

/** Longest codes first, so that "/:P-(" is not read as "/:P" followed by text. */
const codePattern = new RegExp(
  Array.from(emojiByCode.keys())
    .sort((a, b) => b.length - a.length)
    .map(escapeForPattern)
    .join('|'),
  'g',
);

/** Every code starts with one of these; a text without them needs no scan. */
const mayHoldCode = (text: string) => text.includes('[') || text.includes('/');

const UNSUPPORTED_STICKER = '[收到不支持的消息类型，暂无法显示]';

/** Plain text with every face code replaced by its emoji (copies, contents, summaries). */
export function wechatEmojiToText(text: string): string {
  if (text === UNSUPPORTED_STICKER) return '微信表情包，微信接口未返回原图';
  if (!mayHoldCode(text)) return text;
  return text.replace(codePattern, (code) => emojiByCode.get(code) ?? code);
}

/** The text as plain pieces and emoji spans; unchanged when it holds no code. */
export function renderWechatEmoji(text: string, className: string): ReactNode {
  if (!mayHoldCode(text)) return text;
  const pieces: ReactNode[] = [];
  let last = 0;
  for (const match of text.matchAll(codePattern)) {
    const code = match[0];
    const start = match.index ?? 0;
    if (start > last) pieces.push(text.slice(last, start));
    pieces.push(
      createElement(
        'span',
        { key: `${start}:${code}`, className, title: code, 'aria-label': code, role: 'img' },
        emojiByCode.get(code),
      ),
    );
    last = start + code.length;
  }
  if (pieces.length === 0) return text;
  if (last < text.length) pieces.push(text.slice(last));
  return pieces;
}
