import { escapeHtml, isDefaultInkColor, type RichTextOptions } from './richTextRules';
import { scanRichText } from './richTextScan';
import { hasHtmlParser, parseInert, sanitizeWithDom } from './sanitizeWithDom';
import { recentResults } from './recentResults';
import { extractLinkHrefsByPattern, sanitizeWithPatterns } from './sanitizeWithPatterns';

export { escapeHtml, filterInlineStyle, isSafeMediaUrl, type RichTextOptions } from './richTextRules';

/**
 * The last answers of the parser path, by options and the whole text: a message is shown, read
 * and copied many times over a shift, and each parse leaves documents behind for the collector.
 */
const sanitized = recentResults<string>(2_000);
const copyable = recentResults<string>(1_000);

/** The options as they were given, ending at the first ":" of a cache key: no text can pass for other options. */
function optionsKey({ allowFormatting, allowVideo }: RichTextOptions, adaptDefaultTextColor?: boolean): string {
  return `${String(allowFormatting)},${String(allowVideo)},${String(adaptDefaultTextColor)}:`;
}

/** Every piece of rich text passes here before it is shown or stored; it never fails. */
export function sanitizeRichHtml(html: string | null | undefined, options: RichTextOptions = {}): string {
  const text = typeof html === 'string' ? html : '';
  if (!text.trim()) return '';
  if (!hasHtmlParser()) return sanitizeWithPatterns(text, options);
  if (isPlainText(text)) return plainTextAsHtml(text);
  return sanitized(optionsKey(options) + text, () => sanitizeWithDom(text, options));
}

/** Text with neither a tag nor an entity: the parser would make it one text node. */
function isPlainText(text: string): boolean {
  return !text.includes('<') && !text.includes('&');
}

/**
 * What the parser path gives for plain text, without the parse (it costs a tenth of a millisecond
 * and more per message): the parser turns CR LF and CR into LF and drops NUL, and the text node
 * is written out with ">" and the no-break space as entities.
 */
function plainTextAsHtml(text: string): string {
  return text
    .replace(/\r\n?/g, '\n')
    .replace(/\u0000/g, '')
    .replace(/>/g, '&gt;')
    .replace(/\u00a0/g, '&nbsp;')
    .trim();
}

export interface CopyableTextOptions extends RichTextOptions {
  adaptDefaultTextColor?: boolean;
}

/** Sanitised HTML whose visible text sits in spans the agent may select and copy. */
export function wrapCopyableText(html: string | null | undefined, options: CopyableTextOptions = {}): string {
  const clean = sanitizeRichHtml(html, options);
  if (!clean || !hasHtmlParser()) return clean;
  return copyable(optionsKey(options, options.adaptDefaultTextColor) + clean, () => wrapTexts(clean, options));
}

function wrapTexts(clean: string, options: CopyableTextOptions): string {
  const body = parseInert(clean);
  const walker = body.ownerDocument.createTreeWalker(body, NodeFilter.SHOW_TEXT);
  const texts: Text[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (/\S/.test(node.nodeValue ?? '')) texts.push(node as Text);
  }
  for (const text of texts) {
    const span = body.ownerDocument.createElement('span');
    span.className = 'copyableText';
    if (options.adaptDefaultTextColor && hasDefaultInkColor(text.parentElement)) {
      span.setAttribute('data-welcome-default-color', '');
    }
    text.replaceWith(span);
    span.append(text);
  }
  return body.innerHTML.trim();
}

/** True when the nearest inline colour of the text is a default ink and no highlight lies under it. */
function hasDefaultInkColor(start: Element | null): boolean {
  let inkDecided: boolean | null = null;
  for (let element = start; element && element.localName !== 'body'; element = element.parentElement) {
    if (element.localName === 'mark') return false;
    const style = (element as HTMLElement).style;
    const background = style.backgroundColor.replace(/\s+/g, '').toLowerCase();
    if (background && background !== 'transparent' && background !== 'rgba(0,0,0,0)') return false;
    const color = style.color.trim().toLowerCase();
    if (inkDecided === null && color && color !== 'inherit' && color !== 'currentcolor') {
      inkDecided = isDefaultInkColor(color);
    }
  }
  return inkDecided ?? false;
}

const HAS_TAG = /<[a-z][\s\S]*>/i;
const RICH_TAG = /<(a|b|br|div|em|i|img|li|ol|p|span|strong|u|ul|video)(\s|>|\/>)/i;

/** What a piece of rich text shows: its plain text and whether it holds an image or a video. */
interface RichTextContent {
  text: string;
  image: boolean;
  video: boolean;
}

/** Parsed answers of recent texts: one normalisation often reads the same text several times. */
const PARSED_LIMIT = 500;
const parsedContents = new Map<string, RichTextContent>();

function readRichText(html: string | null | undefined): RichTextContent {
  const source = typeof html === 'string' ? html : '';
  // Without a tag there is no element: the text as written (entities too), trimmed.
  if (!HAS_TAG.test(source)) return { text: source.trim(), image: false, video: false };
  if (!hasHtmlParser()) return readByPatterns(source);
  const scanned = scanRichText(source);
  if (scanned) return { text: scanned.text, image: scanned.image, video: false };
  let content = parsedContents.get(source);
  if (!content) {
    content = readByParser(source);
    if (parsedContents.size >= PARSED_LIMIT) parsedContents.delete(parsedContents.keys().next().value as string);
    parsedContents.set(source, content);
  }
  return content;
}

/** The sanitised document's text content and media, for text the scan leaves to the parser. */
function readByParser(source: string): RichTextContent {
  const clean = sanitizeRichHtml(source);
  if (!clean) return { text: '', image: false, video: false };
  const body = parseInert(clean);
  return {
    text: (body.textContent ?? '').trim(),
    image: body.querySelector('img') !== null,
    video: body.querySelector('video') !== null,
  };
}

function readByPatterns(source: string): RichTextContent {
  const clean = sanitizeRichHtml(source);
  return {
    text: clean
      .replace(/<[^>]*>/g, ' ')
      .replace(/\s+/g, ' ')
      .trim(),
    image: /<img[\s>]/i.test(clean),
    video: /<video[\s>]/i.test(clean),
  };
}

/** Plain text of rich text; a text without tags comes back trimmed, entities as written. */
export function htmlToText(html: string | null | undefined): string {
  return readRichText(html).text;
}

export const hasImage = (html: string | null | undefined) => readRichText(html).image;
export const hasVideo = (html: string | null | undefined) => readRichText(html).video;

export function containsRichTags(html: string | null | undefined): boolean {
  return RICH_TAG.test(sanitizeRichHtml(html));
}

export function isImageOnly(html: string | null | undefined): boolean {
  const { text, image, video } = readRichText(html);
  return image && !video && text === '';
}

export function isBlankRichText(html: string | null | undefined): boolean {
  const { text, image, video } = readRichText(html);
  return text === '' && !image && !video;
}

export function plainTextToParagraphs(text: string | null | undefined): string {
  return (text ?? '')
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter(Boolean)
    .map((line) => `<p>${escapeHtml(line)}</p>`)
    .join('');
}

export function previewText(html: string | null | undefined, fallback = '暂无内容'): string {
  const { text, image, video } = readRichText(html);
  if (text) return text;
  if (image) return '[图片]';
  if (video) return '[视频]';
  return fallback;
}

/** The addresses of the links that survive sanitising, in document order. */
export function extractLinks(html: string | null | undefined): string[] {
  const clean = sanitizeRichHtml(html);
  if (!clean.includes('<')) return [];
  if (!hasHtmlParser()) return extractLinkHrefsByPattern(clean);
  return Array.from(parseInert(clean).querySelectorAll('a[href]'), (link) => link.getAttribute('href') ?? '');
}
