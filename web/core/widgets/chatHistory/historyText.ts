/** Every occurrence of the keyword, case-insensitive, left to right without overlap. */
export function keywordParts(text: string, keyword: string): { text: string; match: boolean }[] {
  const needle = keyword.trim().toLowerCase();
  if (!needle) return [{ text, match: false }];
  const parts: { text: string; match: boolean }[] = [];
  const lower = text.toLowerCase();
  let from = 0;
  for (let at = lower.indexOf(needle); at >= 0; at = lower.indexOf(needle, from)) {
    if (at > from) parts.push({ text: text.slice(from, at), match: false });
    parts.push({ text: text.slice(at, at + needle.length), match: true });
    from = at + needle.length;
  }
  if (from < text.length) parts.push({ text: text.slice(from), match: false });
  return parts;
}

/** A message time as "2026年3月5日 10:00"; the message's own text without a valid time. */
export function historyTimeText(timestamp: string | undefined, time: string | undefined): string {
  const date = timestamp ? new Date(timestamp) : undefined;
  if (date && !Number.isNaN(date.getTime())) {
    const pad = (value: number) => String(value).padStart(2, '0');
    return `${date.getFullYear()}年${date.getMonth() + 1}月${date.getDate()}日 ${pad(date.getHours())}:${pad(date.getMinutes())}`;
  }
  return time || '刚刚';
}

const millis = (timestamp: string | undefined) => {
  const value = timestamp ? Date.parse(timestamp) : Number.NaN;
  return Number.isNaN(value) ? 0 : value;
};

/** Newest first; messages without a valid time come last. */
export const newestFirst = <T extends { timestamp?: string }>(list: readonly T[]): T[] =>
  [...list].sort((a, b) => millis(b.timestamp) - millis(a.timestamp));

const IMAGE_ADDRESS = /^(?:https?:|data:|blob:|\/\/|\/uploads\/).*\.(?:png|jpe?g|webp|gif|bmp|svg)(?:[?#].*)?$/i;
const VIDEO_ADDRESS = /^(?:https?:|blob:|\/\/|\/uploads\/).*\.mp4(?:[?#].*)?$/i;

export function imageAddressIn(content: string): string | undefined {
  const text = content.trim();
  return text && text !== '[附件]' && IMAGE_ADDRESS.test(text) ? text : undefined;
}

export function videoAddressIn(content: string): string | undefined {
  const text = content.trim();
  return VIDEO_ADDRESS.test(text) ? text : undefined;
}
