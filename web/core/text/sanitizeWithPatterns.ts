import { normalizeExternalUrl } from './links';
import { allowedTags, escapeHtml, filterInlineStyle, isSafeMediaUrl, type RichTextOptions } from './richTextRules';

const COMMENT = /<!--[\s\S]*?(?:-->|$)/g;
const SCRIPT_OR_STYLE = /<(script|style)\b[\s\S]*?(?:<\/\1\s*>|$)/gi;
const TAG = /<(\/?)([a-z][a-z0-9-]*)\b([^>]*)>/gi;
const ENTITIES: Record<string, string> = {
  '&quot;': '"',
  '&#39;': "'",
  '&apos;': "'",
  '&lt;': '<',
  '&gt;': '>',
  '&amp;': '&',
};
const ATTRIBUTE = /(?:^|\s)([^\s"'<>/=]+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+))/g;

/** Attribute values are written with entities; they are read as the text they stand for. */
function decodeEntities(value: string): string {
  return value.replace(/&(#x[0-9a-f]+|#\d+|quot|#39|apos|lt|gt|amp);/gi, (entity, name: string) => {
    const lower = name.toLowerCase();
    if (lower.startsWith('#')) {
      const code = lower.startsWith('#x') ? parseInt(lower.slice(2), 16) : Number(lower.slice(1));
      return String.fromCodePoint(code > 0 && code <= 0x10ffff ? code : 0xfffd);
    }
    return ENTITIES[`&${lower};`] ?? entity;
  });
}

function readAttributes(source: string): Map<string, string> {
  const attributes = new Map<string, string>();
  for (const match of source.matchAll(ATTRIBUTE)) {
    const name = (match[1] ?? '').toLowerCase();
    if (!attributes.has(name)) attributes.set(name, decodeEntities(match[2] ?? match[3] ?? match[4] ?? ''));
  }
  return attributes;
}

function rewriteOpeningTag(name: string, attributes: Map<string, string>, options: RichTextOptions): string {
  switch (name) {
    case 'br':
      return '<br>';
    case 'a': {
      const href = normalizeExternalUrl(attributes.get('href'));
      return href ? `<a href="${escapeHtml(href)}" target="_blank" rel="noreferrer">` : '<a>';
    }
    case 'img': {
      const src = attributes.get('src');
      if (!isSafeMediaUrl(src)) return '';
      return `<img src="${escapeHtml(src)}"${optional(attributes, 'alt')}${optional(attributes, 'title')}>`;
    }
    case 'video': {
      const src = attributes.get('src');
      if (!isSafeMediaUrl(src)) return '';
      const poster = attributes.get('poster');
      const posterAttribute = isSafeMediaUrl(poster) ? ` poster="${escapeHtml(poster)}"` : '';
      return `<video controls preload="metadata" src="${escapeHtml(src)}"${posterAttribute}${optional(attributes, 'title')}>`;
    }
    default: {
      const style = options.allowFormatting ? filterInlineStyle(attributes.get('style')) : '';
      return style ? `<${name} style="${escapeHtml(style)}">` : `<${name}>`;
    }
  }
}

function optional(attributes: Map<string, string>, name: string): string {
  const value = attributes.get(name);
  return value === undefined ? '' : ` ${name}="${escapeHtml(value)}"`;
}

/** Sanitises by text patterns, for environments without an HTML parser. */
export function sanitizeWithPatterns(html: string, options: RichTextOptions): string {
  const allowed = new Set(allowedTags(options));
  return html
    .replace(COMMENT, '')
    .replace(SCRIPT_OR_STYLE, '')
    .replace(TAG, (_tag, closing: string, rawName: string, rest: string) => {
      const name = rawName.toLowerCase();
      if (!allowed.has(name)) return '';
      if (closing) return name === 'br' || name === 'img' ? '' : `</${name}>`;
      return rewriteOpeningTag(name, readAttributes(rest), options);
    })
    .trim();
}

const LINK_HREF = /<a href="([^"]*)"/g;

/** Link addresses of pattern-sanitised HTML, whose links are always written as `<a href="...">`. */
export function extractLinkHrefsByPattern(clean: string): string[] {
  return Array.from(clean.matchAll(LINK_HREF), (match) =>
    (match[1] ?? '').replace(/&(quot|#39|lt|gt|amp);/g, (entity) => ENTITIES[entity] ?? entity),
  );
}
