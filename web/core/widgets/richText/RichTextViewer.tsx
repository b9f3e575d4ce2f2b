import { message } from 'antd';
import { useMemo, type MouseEvent } from 'react';
import { normalizeExternalUrl } from '../../text/links';
import { openExternal } from '../../text/openExternal';
import { escapeHtml, isBlankRichText, wrapCopyableText } from '../../text/richText';
import { failureMessage } from '../failureMessage';
import { withResolvedMedia } from './mediaAddresses';
import styles from './RichTextViewer.module.css';

export interface RichTextViewerProps {
  value?: string;
  emptyText?: string;
  className?: string;
  /** The agent's welcome messages keep their formatting (no video). */
  welcomeFormatting?: boolean;
  /** With welcome formatting: text in the default colour is marked for the agent's own bubbles. */
  adaptDefaultTextColor?: boolean;
}

const WELCOME_OPTIONS = { allowFormatting: true, allowVideo: false } as const;

/** The HTML a viewer shows: sanitised, each text in a copyable span; the empty text when nothing remains. */
export function viewerHtml(
  value: string | undefined,
  { emptyText = '暂无内容', welcomeFormatting = false, adaptDefaultTextColor = false }: RichTextViewerProps = {},
): string {
  const html = welcomeFormatting
    ? wrapCopyableText(value, { ...WELCOME_OPTIONS, adaptDefaultTextColor })
    : wrapCopyableText(value);
  if (!html || isBlankRichText(html)) return `<p><span class="copyableText">${escapeHtml(emptyText)}</span></p>`;
  return withResolvedMedia(html);
}

/** Stored HTML shown safely; its links open outside the program. */
export function RichTextViewer(props: RichTextViewerProps) {
  const { value, emptyText, welcomeFormatting, adaptDefaultTextColor, className } = props;
  const html = useMemo(
    () => viewerHtml(value, { emptyText, welcomeFormatting, adaptDefaultTextColor }),
    [value, emptyText, welcomeFormatting, adaptDefaultTextColor],
  );
  const onClick = (event: MouseEvent<HTMLDivElement>) => {
    const anchor = (event.target as Element).closest?.('a[href]');
    if (!anchor || !event.currentTarget.contains(anchor)) return;
    event.preventDefault();
    const href = normalizeExternalUrl(anchor.getAttribute('href'));
    if (!href) {
      void message.error('该链接地址无效，已阻止打开');
      return;
    }
    openExternal(href).catch((error: unknown) => void message.error(failureMessage(error, '链接打开失败')));
  };
  return (
    <div
      className={[styles.viewer, className].filter(Boolean).join(' ')}
      onClick={onClick}
      dangerouslySetInnerHTML={{ __html: html }}
    />
  );
}
