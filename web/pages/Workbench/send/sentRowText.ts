import { contentPlainText } from '../../../core/records/messageContent';

/**
 * The conversation row's text for a sent message: the plain text of its HTML, read once
 * ("[富文本]" when rich text has none to show), else the text as the agent typed it.
 */
export function sentRowText(html: string | undefined, text: string): string {
  if (!html) return text.trim();
  return contentPlainText({ source: html, rich: true }) || (html.trim() ? '[富文本]' : '');
}
