import { escapeHtml, isDefaultInkColor, type RichTextOptions } from './richTextRules';
import { hasHtmlParser, parseInert, sanitizeWithDom } from './sanitizeWithDom';
import { extractLinkHrefsByPattern, sanitizeWithPatterns } from './sanitizeWithPatterns';

export { escapeHtml, filterInlineStyle, isSafeMediaUrl, type RichTextOptions } from './richTextRules';

/** Every piece of rich text passes here before it is shown or stored. */
export function sanitizeRichHtml(html: string | null | undefined, options: RichTextOptions = {}): string {
  const text = html ?? '';
  if (!text.trim()) return '';
  return hasHtmlParser() ? sanitizeWithDom(text, options) : sanitizeWithPatterns(text, options);
}

export interface CopyableTextOptions extends RichTextOptions {
  adaptDefaultTextColor?: boolean;
}

/** Sanitised HTML whose visible text sits in spans the agent may select and copy. */
export function wrapCopyableText(html: string | null | undefined, options: CopyableTextOptions = {}): string {
  const clean = sanitizeRichHtml(html, options);
  if (!clean || !hasHtmlParser()) return clean;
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

export function htmlToText(html: string | null | undefined): string {
  const text = html ?? '';
  if (!HAS_TAG.test(text)) return text.trim();
  if (hasHtmlParser()) return (parseInert(sanitizeRichHtml(text)).textContent ?? '').trim();
  return sanitizeWithPatterns(text, {})
    .replace(/<[^>]*>/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
}

function sanitizedHolds(html: string | null | undefined, tag: 'img' | 'video'): boolean {
  const clean = sanitizeRichHtml(html);
  if (!clean) return false;
  if (hasHtmlParser()) return parseInert(clean).querySelector(tag) !== null;
  return new RegExp(`<${tag}[\\s>]`, 'i').test(clean);
}

export const hasImage = (html: string | null | undefined) => sanitizedHolds(html, 'img');
export const hasVideo = (html: string | null | undefined) => sanitizedHolds(html, 'video');

const RICH_TAG = /<(a|b|br|div|em|i|img|li|ol|p|span|strong|u|ul|video)(\s|>|\/>)/i;

export function containsRichTags(html: string | null | undefined): boolean {
  return RICH_TAG.test(sanitizeRichHtml(html));
}

export function isImageOnly(html: string | null | undefined): boolean {
  return hasImage(html) && !hasVideo(html) && htmlToText(html) === '';
}

export function isBlankRichText(html: string | null | undefined): boolean {
  return htmlToText(html) === '' && !hasImage(html) && !hasVideo(html);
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
  const text = htmlToText(html);
  if (text) return text;
  if (hasImage(html)) return '[图片]';
  if (hasVideo(html)) return '[视频]';
  return fallback;
}

/** The addresses of the links that survive sanitising, in document order. */
export function extractLinks(html: string | null | undefined): string[] {
  const clean = sanitizeRichHtml(html);
  if (!clean) return [];
  if (!hasHtmlParser()) return extractLinkHrefsByPattern(clean);
  return Array.from(parseInert(clean).querySelectorAll('a[href]'), (link) => link.getAttribute('href') ?? '');
}
