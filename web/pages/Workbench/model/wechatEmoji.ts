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

const OPEN_BRACKET = 0x5b;
const SLASH = 0x2f;

/** The lengths of the codes starting with each first character, longest first. */
const codeLengths = new Map<string, number[]>();
for (const code of emojiByCode.keys()) {
  const lengths = codeLengths.get(code.charAt(0)) ?? [];
  if (!lengths.includes(code.length)) lengths.push(code.length);
  codeLengths.set(
    code.charAt(0),
    lengths.sort((a, b) => b - a),
  );
}

/** The longest code at `start`, or undefined. */
function codeAt(text: string, start: number): string | undefined {
  const lengths = codeLengths.get(text.charAt(start));
  if (!lengths) return undefined;
  for (const length of lengths) {
    if (start + length > text.length) continue;
    const candidate = text.slice(start, start + length);
    if (emojiByCode.has(candidate)) return candidate;
  }
  return undefined;
}

const UNSUPPORTED_STICKER = '[收到不支持的消息类型，暂无法显示]';

/** Plain text with every face code replaced by its emoji (copies, contents, summaries). */
export function wechatEmojiToText(text: string): string {
  if (text === UNSUPPORTED_STICKER) return '微信表情包，微信接口未返回原图';
  if (!mayHoldCode(text)) return text;
  // Looked up at each first character rather than by the pattern: the same codes, found the way
  // the pattern finds them (leftmost, longest), without trying its alternatives everywhere.
  let result = '';
  let copied = 0;
  for (let start = 0; start < text.length; start += 1) {
    // Only a code's first character starts a lookup; the others are passed over.
    const first = text.charCodeAt(start);
    if (first !== OPEN_BRACKET && first !== SLASH) continue;
    const code = codeAt(text, start);
    if (code === undefined) continue;
    result += text.slice(copied, start) + (emojiByCode.get(code) as string);
    copied = start + code.length;
    start = copied - 1;
  }
  return copied === 0 ? text : result + text.slice(copied);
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
