const CONTROL_OR_BACKSLASH = /[\u0000-\u001f\u007f\\]/;
const HAS_SCHEME = /^[a-z][a-z0-9+.-]*:/i;
const BARE_HOST =
  /^(?:www\.)?(?:localhost|(?:[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\.)+[a-z]{2,63})(?::\d{1,5})?(?:[/?#]|$)/i;

/** The one rule for external links: an http or https address with a host and no credentials. */
export function normalizeExternalUrl(text: string | null | undefined): string {
  const value = (text ?? '').trim();
  if (!value || CONTROL_OR_BACKSLASH.test(value)) return '';
  let candidate = value;
  if (!HAS_SCHEME.test(value)) {
    if (!BARE_HOST.test(value)) return '';
    candidate = `https://${value}`;
  }
  try {
    const url = new URL(candidate);
    if ((url.protocol !== 'http:' && url.protocol !== 'https:') || !url.hostname) return '';
    if (url.username || url.password) return '';
    return url.href;
  } catch {
    return '';
  }
}

/**
 * A media address from outside (an attachment, a quoted picture) as an element may load it:
 * resolved against the base, then held to the link rule. A `javascript:`, `file:`, `data:` or
 * `blob:` address a server gives has none; the client's own previews never come through here.
 */
export function externalMediaAddress(address: string | null | undefined, base: string): string {
  const value = (address ?? '').trim();
  if (!value || CONTROL_OR_BACKSLASH.test(value)) return '';
  try {
    return normalizeExternalUrl(new URL(value, base).href);
  } catch {
    return '';
  }
}

/** Plain-text form of a link, used when rich text becomes plain text. */
export function formatLinkText(label: string | null | undefined, url: string | null | undefined): string {
  const text = (label ?? '').trim();
  const href = normalizeExternalUrl(url);
  const labelAsUrl = normalizeExternalUrl(text);
  if (labelAsUrl) return href || labelAsUrl;
  if (text) return href ? `${text}：${href}` : text;
  return href;
}

export type TextSegment = { type: 'text'; value: string } | { type: 'link'; value: string; href: string };

const LINK_CANDIDATE = /(?:https?:\/\/|www\.)[^\s<>"'，。！？；：、）】》」』…]+/gi;
const TRAILING_PUNCTUATION = /[.,!?;:，。！？；：、)\]}）》】」』…]+$/;

/** Splits plain text into text and link segments. */
export function splitTextLinks(text: string): TextSegment[] {
  const segments: TextSegment[] = [];
  let cursor = 0;
  for (const match of text.matchAll(LINK_CANDIDATE)) {
    const start = match.index ?? 0;
    if (start < cursor) continue;
    const value = match[0].replace(TRAILING_PUNCTUATION, '');
    const href = value ? normalizeExternalUrl(value) : '';
    if (!href) continue;
    if (start > cursor) segments.push({ type: 'text', value: text.slice(cursor, start) });
    segments.push({ type: 'link', value, href });
    cursor = start + value.length;
  }
  if (cursor < text.length) segments.push({ type: 'text', value: text.slice(cursor) });
  if (segments.length === 0) return [{ type: 'text', value: text }];
  return dropRepeatedLinks(segments);
}

/** "http://a.cn：https://a.cn" names one address twice: only the second link remains. */
function dropRepeatedLinks(segments: TextSegment[]): TextSegment[] {
  const result: TextSegment[] = [];
  for (let i = 0; i < segments.length; i += 1) {
    const segment = segments[i] as TextSegment;
    const colon = segments[i + 1];
    const next = segments[i + 2];
    if (
      segment.type === 'link' &&
      colon?.type === 'text' &&
      colon.value === '：' &&
      next?.type === 'link' &&
      isSameAddressInOtherForm(segment.href, next.href)
    ) {
      i += 1; // the link and the colon give way; the second link follows in the next round
      continue;
    }
    result.push(segment);
  }
  return result;
}

function isSameAddressInOtherForm(a: string, b: string): boolean {
  if (a === b) return false;
  const left = new URL(a);
  const right = new URL(b);
  const path = (url: URL) => url.pathname.replace(/\/+$/, '');
  return (
    left.hostname.toLowerCase() === right.hostname.toLowerCase() &&
    left.port === right.port &&
    path(left) === path(right) &&
    left.search === right.search &&
    left.hash === right.hash
  );
}
