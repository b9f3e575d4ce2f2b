import { resolveAssetUrl } from '../../../core/api/assetUrl';
import { formatLinkText } from '../../../core/text/links';
import { escapeHtml, htmlToText, plainTextToParagraphs, sanitizeRichHtml } from '../../../core/text/richText';
import { hasHtmlParser, parseInert } from '../../../core/text/sanitizeWithDom';
import type { QuickResourcePart } from './draftTypes';

const MEDIA_TAG = /<(img|video)\b[^>]*>/gi;
const attribute = (tag: string, name: string) => {
  const match = new RegExp(`\\s${name}\\s*=\\s*(?:"([^"]*)"|'([^']*)'|([^\\s>]+))`, 'i').exec(tag);
  return match ? (match[1] ?? match[2] ?? match[3] ?? '') : '';
};

function mediaHtml(kind: 'image' | 'video', url: string, label: string): string {
  if (kind === 'image') return `<img src="${escapeHtml(url)}" alt="${escapeHtml(label)}">`;
  return `<video src="${escapeHtml(url)}" controls title="${escapeHtml(label)}"></video>`;
}

/** Media found by pattern: kept when the walk of the document misses them. */
function fallbackMedia(clean: string): QuickResourcePart[] {
  const parts: QuickResourcePart[] = [];
  for (const match of clean.matchAll(MEDIA_TAG)) {
    const tag = match[0];
    const kind = (match[1] ?? '').toLowerCase() === 'img' ? 'image' : 'video';
    const url = resolveAssetUrl(attribute(tag, 'src'));
    if (!url) continue;
    const label = attribute(tag, 'alt') || attribute(tag, 'title');
    parts.push({ kind, contentHtml: mediaHtml(kind, url, label), name: label || undefined, url });
  }
  return parts;
}

function walk(node: Node): QuickResourcePart[] {
  if (node.nodeType === Node.TEXT_NODE) return [{ kind: 'text', contentHtml: escapeHtml(node.textContent ?? '') }];
  if (!(node instanceof Element)) return [];
  const tag = node.tagName.toLowerCase();
  if (tag === 'br') return [{ kind: 'text', contentHtml: '<br>' }];
  if (tag === 'img' || tag === 'video') {
    const url = resolveAssetUrl(node.getAttribute('src'));
    const contentHtml = url ? sanitizeRichHtml(node.outerHTML) : '';
    if (!url || !contentHtml) return [];
    const name = node.getAttribute('alt') || node.getAttribute('title') || undefined;
    return [{ kind: tag === 'img' ? 'image' : 'video', contentHtml, name, url }];
  }
  const parts: QuickResourcePart[] = [];
  let run: QuickResourcePart[] = [];
  const flush = () => {
    if (run.length === 0) return;
    const shell = node.cloneNode(false) as Element;
    shell.innerHTML = run.map((part) => part.contentHtml).join('');
    if (htmlToText(shell.outerHTML) || shell.querySelector('br'))
      parts.push({ kind: 'text', contentHtml: shell.outerHTML });
    run = [];
  };
  node.childNodes.forEach((child) => {
    for (const part of walk(child)) {
      if (part.kind === 'text') run.push(part);
      else {
        flush();
        parts.push(part);
      }
    }
  });
  flush();
  return parts;
}

function joinTexts(parts: QuickResourcePart[]): QuickResourcePart[] {
  const joined: QuickResourcePart[] = [];
  for (const part of parts) {
    const last = joined[joined.length - 1];
    if (part.kind === 'text' && last?.kind === 'text') {
      last.contentHtml = sanitizeRichHtml(last.contentHtml + part.contentHtml);
    } else joined.push({ ...part });
  }
  return joined;
}

/** Cuts a resource's sanitised HTML into text runs and the media between them. */
export function parseQuickResourceHtml(html: string): QuickResourcePart[] {
  const clean = sanitizeRichHtml(html);
  const fallback = fallbackMedia(clean);
  let parts: QuickResourcePart[];
  if (!hasHtmlParser()) {
    const text = htmlToText(clean);
    parts = text ? [{ kind: 'text', contentHtml: plainTextToParagraphs(text) }] : [];
  } else {
    parts = joinTexts(Array.from(parseInert(clean).childNodes).flatMap(walk));
  }
  for (const medium of fallback) {
    if (!parts.some((part) => part.kind === medium.kind && part.url === medium.url)) parts.push(medium);
  }
  return parts;
}

/** The plain text a text part puts into the editor. */
export function quickResourcePlainText(html: string): string {
  const clean = sanitizeRichHtml(html);
  if (!hasHtmlParser()) return htmlToText(clean);
  const body = parseInert(clean);
  body.querySelectorAll('img, video').forEach((element) => element.remove());
  body.querySelectorAll('a').forEach((link) => {
    link.replaceWith(formatLinkText(link.textContent, link.getAttribute('href')));
  });
  body.querySelectorAll('br').forEach((element) => element.replaceWith('\n'));
  body.querySelectorAll('p, div, li').forEach((element) => element.append('\n'));
  return (body.textContent ?? '')
    .replace(/\u00a0/g, ' ')
    .replace(/[ \t]+\n/g, '\n')
    .replace(/\n{3,}/g, '\n\n')
    .trim();
}

const UNSAFE_NAME_CHARACTERS = /[\\/:*?"<>|]/g;
const MAX_MEDIA_NAME = 120;

function lastPathSegment(url: string | undefined): string {
  if (!url) return '';
  try {
    const segments = new URL(url, 'https://placeholder.invalid').pathname.split('/').filter(Boolean);
    const last = segments[segments.length - 1];
    return last ? decodeURIComponent(last) : '';
  } catch {
    return '';
  }
}

/** A file name for a quick medium: its own, its address's last segment, else a numbered one. */
export function quickMediaName(part: QuickResourcePart, index: number): string {
  const own = (part.name ?? '').trim() || lastPathSegment(part.url).trim();
  const name = own || (part.kind === 'video' ? `快捷视频-${index + 1}.mp4` : `快捷图片-${index + 1}`);
  return name.replace(UNSAFE_NAME_CHARACTERS, '_').slice(0, MAX_MEDIA_NAME);
}
