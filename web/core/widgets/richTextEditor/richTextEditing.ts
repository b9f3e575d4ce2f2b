import { normalizeExternalUrl } from '../../text/links';
import { escapeHtml, isBlankRichText, sanitizeRichHtml } from '../../text/richText';

export const EXAMPLE_URL = 'https://www.example.com/activity';

/** The browser's editing command on the current selection (the rich-text editor's toolbar). */
export function runEditingCommand(command: string, value?: string): void {
  // The deprecated command set is still the one that edits contenteditable in Chromium 102.
  document.execCommand(command, false, value);
}

export const sanitizeEditorHtml = (html: string) => sanitizeRichHtml(html);
export const isEmptyEditorHtml = (html: string) => isBlankRichText(html);

export interface UploadedImage {
  url: string;
  alt?: string;
  title?: string;
}

/** The sanitised img element of an uploaded image; empty when its address is not a safe one. */
export function imageHtml(answer: string | UploadedImage, fileName: string): string {
  const image = typeof answer === 'string' ? { url: answer } : answer;
  const title = image.title ? ` title="${escapeHtml(image.title)}"` : '';
  const html = `<img src="${escapeHtml(image.url)}" alt="${escapeHtml(image.alt || fileName)}"${title}>`;
  return sanitizeRichHtml(html);
}

/** The link a dialog submit makes, or none for an address that is not a safe web address. */
export function linkOf(text: string, href: string): { href: string; text: string } | undefined {
  const address = normalizeExternalUrl(href);
  if (!address) return undefined;
  return { href: address, text: text.trim() || address };
}

export function linkHtml(link: { href: string; text: string }): string {
  return `<a href="${escapeHtml(link.href)}" target="_blank" rel="noreferrer">${escapeHtml(link.text)}</a>`;
}

/** A copy of the selection's first range when it lies inside the editable element. */
export function rangeInside(element: HTMLElement | null): Range | undefined {
  const selection = window.getSelection();
  if (!element || !selection || selection.rangeCount === 0) return undefined;
  const range = selection.getRangeAt(0);
  return element.contains(range.commonAncestorContainer) ? range.cloneRange() : undefined;
}

/** The link around a range, when it lies inside the editable element. */
export function linkAround(element: HTMLElement, range: Range | undefined): HTMLAnchorElement | undefined {
  if (!range) return undefined;
  let node: Node | null = range.commonAncestorContainer;
  while (node && node !== element) {
    if (node instanceof HTMLAnchorElement) return node;
    node = node.parentNode;
  }
  return undefined;
}

export function restoreRange(range: Range | undefined): void {
  if (!range) return;
  const selection = window.getSelection();
  selection?.removeAllRanges();
  selection?.addRange(range);
}

/** A new link in place of the saved range inside the editing area, else at the caret. */
export function insertLinkAt(
  element: HTMLElement,
  range: Range | undefined,
  link: { href: string; text: string },
): void {
  if (!range || !element.contains(range.commonAncestorContainer)) {
    runEditingCommand('insertHTML', linkHtml(link));
    return;
  }
  const anchor = document.createElement('a');
  anchor.href = link.href;
  anchor.target = '_blank';
  anchor.rel = 'noreferrer';
  anchor.textContent = link.text;
  range.deleteContents();
  range.insertNode(anchor);
  range.setStartAfter(anchor);
  range.collapse(true);
  restoreRange(range);
}
