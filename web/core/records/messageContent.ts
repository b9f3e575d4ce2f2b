import { previewText } from '../text/richText';
import { firstText, keyList, read, textOf } from './readers';

const HTML_KEYS = keyList(['contentHtml', 'content_html']);
const KIND_KEYS = keyList(['messageType', 'message_type']);

/** Kinds whose `content` the server writes as HTML: a welcome message is the agent's rich text. */
const RICH_CONTENT_KINDS = new Set(['welcome']);

/** What a message record says, and whether that is rich text. */
export interface MessageContentSource {
  source: string;
  /**
   * Only a record's own HTML field, or the content of a rich kind, is markup. Anything else is
   * what someone typed: "a<b 且 c>d" or "<abc@qq.com>" are words, not tags.
   */
  rich: boolean;
}

export function messageContentSource(record: unknown): MessageContentSource {
  const html = firstText(record, HTML_KEYS);
  if (html) return { source: html, rich: true };
  const content = textOf(read(record, 'content'));
  const kind = firstText(record, KIND_KEYS).toLowerCase();
  return { source: content, rich: content !== '' && RICH_CONTENT_KINDS.has(kind) };
}

/** Plain text of a source: rich text read once ("[图片]" or "[视频]" for media alone), typed text as typed. */
export function contentPlainText({ source, rich }: MessageContentSource): string {
  return rich ? previewText(source, '').trim() : source;
}

/** The plain text of a message record, for notices and previews; shown as it is, never read as HTML again. */
export const messagePlainText = (record: unknown): string => contentPlainText(messageContentSource(record));
