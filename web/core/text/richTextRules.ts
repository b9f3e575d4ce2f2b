/** The rules of rich text shared by the parser path and the pattern path of the sanitiser. */
export interface RichTextOptions {
  allowFormatting?: boolean;
  allowVideo?: boolean;
}

const BASE_TAGS = ['a', 'b', 'br', 'div', 'em', 'i', 'img', 'li', 'ol', 'p', 'span', 'strong', 'u', 'ul', 'video'];
const FORMATTING_TAGS = ['s', 'strike', 'mark'];

export function allowedTags(options: RichTextOptions = {}): string[] {
  const tags = options.allowVideo === false ? BASE_TAGS.filter((tag) => tag !== 'video') : [...BASE_TAGS];
  return options.allowFormatting ? [...tags, ...FORMATTING_TAGS] : tags;
}

/** The attributes each element keeps before its own rule runs; with allowFormatting, style as well. */
const ELEMENT_ATTRIBUTES: Record<string, readonly string[]> = {
  a: ['href'],
  img: ['src', 'alt', 'title'],
  video: ['src', 'poster', 'title'],
};

export function keepsAttribute(tag: string, name: string, options: RichTextOptions = {}): boolean {
  if (name === 'style') return options.allowFormatting === true;
  return ELEMENT_ATTRIBUTES[tag]?.includes(name) ?? false;
}

export function escapeHtml(text: string | null | undefined): string {
  return (text ?? '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;');
}

const COLOR_VALUE = [/^#[0-9a-f]{3,8}$/i, /^rgba?\([\d\s,.%]+\)$/i, /^hsla?\([\d\s,.%deg]+\)$/i, /^[a-z]{3,20}$/i];

function keepsDeclaration(property: string, value: string): boolean {
  switch (property) {
    case 'text-align':
      return /^(left|center|right|justify)$/i.test(value);
    case 'color':
    case 'background-color':
      return COLOR_VALUE.some((pattern) => pattern.test(value));
    case 'font-size': {
      const size = /^(\d+)px$/i.exec(value);
      return size !== null && Number(size[1]) >= 10 && Number(size[1]) <= 49;
    }
    default:
      return false;
  }
}

/** Keeps only alignment, colours and a readable font size of an inline style. */
export function filterInlineStyle(style: string | null | undefined): string {
  const kept: string[] = [];
  for (const declaration of (style ?? '').split(';')) {
    const colon = declaration.indexOf(':');
    if (colon <= 0) continue;
    const property = declaration.slice(0, colon).trim().toLowerCase();
    const value = declaration.slice(colon + 1).trim();
    if (keepsDeclaration(property, value)) kept.push(`${property}: ${value}`);
  }
  return kept.join('; ');
}

const UNSAFE_MEDIA_CHARACTERS = /[\u0000-\u001f\\]/;

/** Media may come from http(s) hosts or from a path of the site itself, never climbing out of it. */
export function isSafeMediaUrl(url: string | null | undefined): boolean {
  const value = (url ?? '').trim();
  if (!value || UNSAFE_MEDIA_CHARACTERS.test(value)) return false;
  if (/^https?:\/\//i.test(value)) {
    try {
      const parsed = new URL(value);
      return (parsed.protocol === 'http:' || parsed.protocol === 'https:') && parsed.hostname !== '';
    } catch {
      return false;
    }
  }
  if (!value.startsWith('/') || value.startsWith('//')) return false;
  const pathPart = value.split(/[?#]/, 1)[0] ?? '';
  let decoded: string;
  try {
    decoded = decodeURIComponent(pathPart);
  } catch {
    return false;
  }
  return !decoded.includes('\\') && !decoded.split('/').includes('..');
}

const DEFAULT_INK = new Set(['black', '#000', '#000000', 'rgb(0,0,0)', '#172033', 'rgb(23,32,51)']);

export function isDefaultInkColor(color: string): boolean {
  return DEFAULT_INK.has(color.replace(/\s+/g, '').toLowerCase());
}
