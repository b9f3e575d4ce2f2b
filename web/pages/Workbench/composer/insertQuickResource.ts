import { isBlankRichText, sanitizeRichHtml } from '../../../core/text/richText';
import { pendingAssetId } from './attachmentRules';
import type { DraftEntry } from './draftTypes';
import { parseQuickResourceHtml, quickMediaName, quickResourcePlainText } from './quickResource';

export type QuickResourceOutcome = { entries: DraftEntry[]; invalidMedia: number } | { warning: string };

/** The draft entries of a quick-reply resource: its text runs and its media, in order. */
export function quickResourceEntries(html: string, now = Date.now()): QuickResourceOutcome {
  const clean = sanitizeRichHtml(html);
  if (isBlankRichText(clean)) return { warning: '该快捷资源没有可加入输入框的内容' };
  const parts = parseQuickResourceHtml(clean).map((part, index) =>
    part.kind === 'text' ? part : { ...part, name: quickMediaName(part, index) },
  );
  if (parts.length === 0) return { warning: '该快捷资源没有可加入输入框的安全内容' };
  const entries: DraftEntry[] = [];
  let invalidMedia = 0;
  for (const part of parts) {
    if (part.kind === 'text') {
      const text = quickResourcePlainText(part.contentHtml);
      if (text) entries.push({ kind: 'text', text });
    } else if (!part.url) {
      invalidMedia += 1;
    } else {
      entries.push({
        kind: 'attachment',
        file: {
          id: pendingAssetId('pending-quick-', now),
          source: 'quick-reply',
          kind: 'rich-text',
          contentHtml: part.contentHtml,
          parts: [part],
          name: part.name ?? '',
          size: part.kind === 'video' ? '快捷视频' : '快捷图片',
          url: part.url,
        },
      });
    }
  }
  if (entries.length === 0) return { warning: '该快捷资源没有可加入输入框的文字或媒体' };
  return { entries, invalidMedia };
}

export interface QuickResourceTarget {
  displayedId(): string | undefined;
  replyRefusal(): string | undefined;
  insertEntries(entries: DraftEntry[], conversationId: string): boolean;
  /** Warnings of this path share one key and last 2.5 s. */
  warn(message: string): void;
  diagnostic(key: string, detail: Record<string, unknown>): void;
}

/** Puts a quick-reply resource into the displayed draft (pasted HTML comes here too). */
export function insertQuickResource(target: QuickResourceTarget, html: string): void {
  const displayed = target.displayedId();
  target.diagnostic('quick_reply.composer_received', { activeId: displayed ?? '', contentLength: html.length });
  if (!displayed) return;
  const refusal = target.replyRefusal();
  if (refusal) return target.warn(refusal);
  const outcome = quickResourceEntries(html);
  if ('warning' in outcome) return target.warn(outcome.warning);
  const media = outcome.entries.filter((entry) => entry.kind === 'attachment').length;
  target.diagnostic('quick_reply.composer_parsed', {
    activeId: displayed,
    partCount: outcome.entries.length + outcome.invalidMedia,
    mediaPartCount: media + outcome.invalidMedia,
    hasText: outcome.entries.some((entry) => entry.kind === 'text'),
  });
  target.insertEntries(outcome.entries, displayed);
  if (outcome.invalidMedia > 0) target.warn(`${outcome.invalidMedia} 个快捷媒体地址无效，其余内容已加入输入框`);
}
