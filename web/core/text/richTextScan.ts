import { isSafeMediaUrl } from './richTextRules';

/** The text and the images of rich text, as the sanitised document would show them. */
export interface ScannedRichText {
  text: string;
  image: boolean;
}

/**
 * Elements whose tags the scan reads itself. For these the parser keeps every piece of text in
 * source order whatever the nesting, and the sanitiser only unwraps them or reduces their
 * attributes, so the text of the sanitised document is the source's text with its character
 * references decoded. Everything else (raw-text and table elements, foreign content, forms,
 * video, whose removal takes its text along) is left to the parser.
 */
const SCANNED_TAGS = new Set([
  ...['a', 'b', 'br', 'div', 'em', 'i', 'img', 'li', 'ol', 'p', 'span', 'strong', 'u', 'ul'],
  ...['s', 'strike', 'mark', 'font', 'small', 'big', 'sub', 'sup', 'code', 'blockquote', 'hr'],
  ...['h1', 'h2', 'h3', 'h4', 'h5', 'h6'],
]);

const NAMED_REFERENCES: Readonly<Record<string, string>> = {
  amp: '&',
  lt: '<',
  gt: '>',
  quot: '"',
  apos: "'",
  nbsp: '\u00a0',
};

const REFERENCE = /^&(?:([a-z]+)|#(\d{1,7})|#[xX]([0-9a-fA-F]{1,6}));/;
const ALPHANUMERIC_OR_HASH = /[0-9A-Za-z#]/;
const isBlank = (char: string) => char === ' ' || char === '\n' || char === '\t' || char === '\f';

/** Whether the character at `at` is an ASCII letter (none beyond the end). */
function isAsciiLetterAt(text: string, at: number): boolean {
  const code = text.charCodeAt(at);
  return (code >= 0x41 && code <= 0x5a) || (code >= 0x61 && code <= 0x7a);
}

/** A code point the parser keeps as written (no replacement character, no control). */
function isPlainCodePoint(code: number): boolean {
  return (
    (code >= 0x20 && code <= 0x7e) ||
    (code >= 0xa0 && code <= 0xd7ff) ||
    (code >= 0xe000 && code <= 0xfffd) ||
    (code >= 0x10000 && code <= 0x10ffff)
  );
}

/** One character reference at `&`: its text and length, or undefined when the parser must decide. */
function readReference(source: string, at: number): { text: string; length: number } | undefined {
  const next = source.charAt(at + 1);
  if (!next || !ALPHANUMERIC_OR_HASH.test(next)) return { text: '&', length: 1 };
  const match = REFERENCE.exec(source.slice(at, at + 12));
  if (!match) return undefined;
  const [whole, name, decimal, hex] = match;
  if (name !== undefined) {
    const text = NAMED_REFERENCES[name];
    return text === undefined ? undefined : { text, length: whole.length };
  }
  const code = decimal !== undefined ? Number(decimal) : parseInt(hex ?? '', 16);
  return isPlainCodePoint(code) ? { text: String.fromCodePoint(code), length: whole.length } : undefined;
}

/** Decodes the references of an attribute value; undefined when one needs the parser. */
function decodeValue(value: string): string | undefined {
  if (!value.includes('&')) return value;
  let decoded = '';
  for (let at = 0; at < value.length;) {
    if (value[at] !== '&') {
      decoded += value[at];
      at += 1;
      continue;
    }
    const reference = readReference(value, at);
    if (!reference) return undefined;
    decoded += reference.text;
    at += reference.length;
  }
  return decoded;
}

interface Tag {
  end: number;
  name: string;
  closing: boolean;
  src: string | undefined;
}

/**
 * Reads one tag at `<` the way the tokenizer does (names lower-cased, quoted values may hold
 * ">", the first of two equal attribute names wins); undefined for a tag the scan leaves alone
 * or one cut off by the end of the text.
 */
function readTag(source: string, start: number): Tag | undefined {
  const closing = source[start + 1] === '/';
  let at = start + (closing ? 2 : 1);
  const nameStart = at;
  while (at < source.length && !isBlank(source[at]!) && source[at] !== '/' && source[at] !== '>') at += 1;
  const name = source.slice(nameStart, at).toLowerCase();
  // Every scanned name is a valid tag name, so the set alone decides.
  if (!SCANNED_TAGS.has(name)) return undefined;
  // Most tags carry no attribute: the set of names seen is made at the first.
  let seen: Set<string> | undefined;
  let src: string | undefined;
  for (;;) {
    while (at < source.length && (isBlank(source[at]!) || source[at] === '/')) at += 1;
    if (at >= source.length) return undefined;
    if (source[at] === '>') return { end: at + 1, name, closing, src };
    // An attribute name runs to a blank, "/", ">" or "=" (a leading "=" belongs to the name).
    const attributeStart = at;
    at += 1;
    while (at < source.length && !isBlank(source[at]!) && !'/>='.includes(source[at]!)) at += 1;
    const attribute = source.slice(attributeStart, at).toLowerCase();
    while (at < source.length && isBlank(source[at]!)) at += 1;
    let value = '';
    if (source[at] === '=') {
      at += 1;
      while (at < source.length && isBlank(source[at]!)) at += 1;
      const quote = source[at];
      if (quote === '"' || quote === "'") {
        const close = source.indexOf(quote, at + 1);
        if (close < 0) return undefined;
        value = source.slice(at + 1, close);
        at = close + 1;
      } else {
        const valueStart = at;
        while (at < source.length && !isBlank(source[at]!) && source[at] !== '>') at += 1;
        value = source.slice(valueStart, at);
      }
    }
    seen ??= new Set();
    if (seen.has(attribute)) continue;
    seen.add(attribute);
    if (attribute === 'src' && name === 'img' && !closing) {
      src = decodeValue(value);
      if (src === undefined) return undefined;
    }
  }
}

/**
 * The text (trimmed) and image presence of rich text without parsing it, or undefined when the
 * text holds anything beyond plain tags, text and the common character references; the answer
 * equals that of the sanitised, parsed document.
 */
export function scanRichText(html: string): ScannedRichText | undefined {
  if (html.includes('\u0000')) return undefined;
  const source = html.includes('\r') ? html.replace(/\r\n?/g, '\n') : html;
  let text = '';
  let image = false;
  let at = 0;
  while (at < source.length) {
    const char = source[at]!;
    if (char === '&') {
      const reference = readReference(source, at);
      if (!reference) return undefined;
      text += reference.text;
      at += reference.length;
    } else if (char === '<') {
      const next = source.charAt(at + 1);
      const startsTag = isAsciiLetterAt(source, at + 1) || (next === '/' && isAsciiLetterAt(source, at + 2));
      if (!startsTag) {
        if (next === '!' || next === '?' || next === '/') return undefined;
        text += '<';
        at += 1;
        continue;
      }
      const tag = readTag(source, at);
      if (!tag) return undefined;
      if (tag.name === 'img' && !tag.closing && isSafeMediaUrl(tag.src)) image = true;
      at = tag.end;
    } else {
      let end = at + 1;
      while (end < source.length && source[end] !== '&' && source[end] !== '<') end += 1;
      text += source.slice(at, end);
      at = end;
    }
  }
  return { text: text.trim(), image };
}
