/** Colour texts here are "#" and six upper-case hexadecimal digits. */

const LONG_HEX = /^#[0-9a-f]{6}$/i;
const SHORT_HEX = /^#[0-9a-f]{3}$/i;
const PARSE_FALLBACK = '#0A84FF';

/** "#" and six (or three, doubled) hexadecimal digits in upper case; anything else gives the fallback. */
export function normalizeHexColor(value: unknown, fallback: string): string {
  if (typeof value !== 'string' || value === '') return fallback;
  const text = value.trim();
  if (LONG_HEX.test(text)) return text.toUpperCase();
  if (SHORT_HEX.test(text)) return `#${[...text.slice(1)].map((digit) => digit + digit).join('')}`.toUpperCase();
  return fallback;
}

type Rgb = [number, number, number];

function parse(color: string): Rgb {
  const hex = normalizeHexColor(color, PARSE_FALLBACK);
  return [1, 3, 5].map((start) => parseInt(hex.slice(start, start + 2), 16)) as Rgb;
}

/** Rounds half up; the decimal cut keeps binary noise (4.4999999…) from turning a half down. */
function roundChannel(value: number): number {
  const exact = Number(value.toFixed(6));
  return Math.min(255, Math.max(0, Math.floor(exact + 0.5)));
}

function format(channels: Rgb): string {
  return `#${channels.map((channel) => roundChannel(channel).toString(16).padStart(2, '0')).join('')}`.toUpperCase();
}

/** Each channel moved the share `t` of the way from `a` to `b`. */
export function mixColor(a: string, b: string, t: number): string {
  const from = parse(a);
  const to = parse(b);
  return format(from.map((channel, index) => channel + (to[index]! - channel) * t) as Rgb);
}

export function withAlpha(color: string, alpha: number): string {
  const [red, green, blue] = parse(color);
  return `rgba(${red}, ${green}, ${blue}, ${alpha})`;
}

/** The WCAG 2 relative luminance. */
export function relativeLuminance(color: string): number {
  const [red, green, blue] = parse(color).map((channel) => {
    const c = channel / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  }) as Rgb;
  return 0.2126 * red + 0.7152 * green + 0.0722 * blue;
}

export function contrastRatio(a: string, b: string): number {
  const [lighter, darker] = [relativeLuminance(a), relativeLuminance(b)].sort((x, y) => y - x) as [number, number];
  return (lighter + 0.05) / (darker + 0.05);
}
