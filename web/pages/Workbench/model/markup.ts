import { allowedTags, type RichTextOptions } from '../../../core/text/richTextRules';

const markupPatterns = new Map<string, RegExp>();

/** True when sanitised HTML still holds one of the tags those options allow. */
export function hasMarkup(sanitizedHtml: string, options: RichTextOptions = {}): boolean {
  if (!sanitizedHtml.includes('<')) return false;
  const tags = allowedTags(options);
  const key = tags.join('|');
  let pattern = markupPatterns.get(key);
  if (!pattern) {
    pattern = new RegExp(`<(?:${key})(?:\\s|>|/>)`, 'i');
    markupPatterns.set(key, pattern);
  }
  return pattern.test(sanitizedHtml);
}
