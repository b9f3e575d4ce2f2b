import { sanitizeRichHtml, type RichTextOptions } from '../../../core/text/richText';
import { hasMarkup } from './markup';
import type { ChatMessage } from './messageTypes';

const WELCOME_OPTIONS: RichTextOptions = { allowFormatting: true, allowVideo: false };
const DEFAULT_OPTIONS: RichTextOptions = {};

/** Enough for the messages of every open conversation; the oldest answers go first. */
const CACHE_LIMIT = 20_000;

interface CachedHtml {
  source: string;
  welcomeFormatting: boolean;
  html: string | undefined;
}

const cache = new Map<string, CachedHtml>();

function remember(key: string, entry: CachedHtml): void {
  cache.delete(key);
  cache.set(key, entry);
  if (cache.size > CACHE_LIMIT) cache.delete(cache.keys().next().value as string);
}

/**
 * The sanitised HTML a message is shown with, only while it holds markup (a message's own
 * `contentHtml`, else its server HTML sanitised). Sanitising parses the text, so it happens
 * when a message is first shown, once per message id and content.
 */
export function messageHtml(message: ChatMessage): string | undefined {
  if (message.contentHtml !== undefined) return message.contentHtml;
  const source = message.unsanitizedHtml;
  if (!source) return undefined;
  const key = message.id || message.clientMessageId;
  const cached = key ? cache.get(key) : undefined;
  if (cached && cached.source === source && cached.welcomeFormatting === message.welcomeFormatting) {
    return cached.html;
  }
  const options = message.welcomeFormatting ? WELCOME_OPTIONS : DEFAULT_OPTIONS;
  const sanitized = sanitizeRichHtml(source, options);
  const html = sanitized && hasMarkup(sanitized, options) ? sanitized : undefined;
  if (key) remember(key, { source, welcomeFormatting: message.welcomeFormatting, html });
  return html;
}
