/** Rules of the welcome message editor that need no editor: links, colours, image files. */

const CONTROL_OR_SPACE = /[\u0000-\u001f\u007f\s]/;
const BARE_HOST = /^(www\.)?([a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\.)+[a-z]{2,}(:\d{1,5})?([/?#].*)?$/i;

/** A link address as the editor stores it, or undefined for one it refuses. */
export function normalizeEditorLink(text: string, allowRootRelative: boolean): string | undefined {
  const value = text.trim();
  if (!value || CONTROL_OR_SPACE.test(value)) return undefined;
  if (value.startsWith('/') && !value.startsWith('//')) return allowRootRelative ? value : undefined;
  const absolute = BARE_HOST.test(value) ? `https://${value}` : value;
  let url: URL;
  try {
    url = new URL(absolute);
  } catch {
    return undefined;
  }
  if (url.username || url.password) return undefined;
  return url.protocol === 'http:' || url.protocol === 'https:' ? url.href : undefined;
}

export const DEFAULT_TEXT_COLOR = '#172033';
export const DEFAULT_HIGHLIGHT_COLOR = '#fff4bf';

const hex2 = (channel: number) =>
  Math.min(255, Math.max(0, Math.round(channel)))
    .toString(16)
    .padStart(2, '0');

/** A colour as a colour input takes it (#rrggbb); anything unreadable gives the fallback. */
export function colorInputValue(value: string | null | undefined, fallback: string): string {
  const text = (value ?? '').trim().toLowerCase();
  if (/^#[0-9a-f]{6}$/.test(text)) return text;
  const short = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/.exec(text);
  if (short) return `#${short[1]}${short[1]}${short[2]}${short[2]}${short[3]}${short[3]}`;
  const rgb = /^rgba?\(\s*(-?[\d.]+)\s*,\s*(-?[\d.]+)\s*,\s*(-?[\d.]+)\s*(?:,\s*[\d.]+%?\s*)?\)$/.exec(text);
  if (rgb) return `#${hex2(Number(rgb[1]))}${hex2(Number(rgb[2]))}${hex2(Number(rgb[3]))}`;
  return fallback;
}

export const WELCOME_IMAGE_TYPES = ['image/jpeg', 'image/png', 'image/gif', 'image/webp'];
export const MAX_WELCOME_IMAGE_BYTES = 8 * 1024 * 1024;

/** Why an image may not be uploaded, or undefined when it may. */
export function welcomeImageProblem(file: { type: string; size: number }): string | undefined {
  if (!WELCOME_IMAGE_TYPES.includes(file.type)) return '请选择 JPG、PNG、GIF 或 WebP 图片';
  if (file.size > MAX_WELCOME_IMAGE_BYTES) return '图片不能超过 8 MB';
  return undefined;
}

export const FONT_SIZES: readonly { label: string; value: string }[] = [
  { label: '默认', value: '' },
  { label: '小', value: '12px' },
  { label: '正文', value: '14px' },
  { label: '大', value: '18px' },
  { label: '特大', value: '24px' },
];
