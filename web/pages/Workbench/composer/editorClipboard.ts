import { DOMParser as PmDOMParser, DOMSerializer, Slice, type Node as PmNode } from '@tiptap/pm/model';
import { isSafeMediaUrl, isBlankRichText, sanitizeRichHtml } from '../../../core/text/richText';
import { ASSET_ATTRIBUTE, COMPOSER_CLIPBOARD_TYPE, composerSchema } from './composerSchema';
import type { ComposerDraftStore } from './draftStore';

function inlineText(node: PmNode): string {
  if (node.isText) return node.text ?? '';
  if (node.type.name === 'hardBreak') return '\n';
  if (node.type.name === 'attachment') return `[${String(node.attrs.name)}]`;
  return '';
}

/** The plain text of a slice: paragraphs on their own lines, attachments as "[name]". */
export function slicePlainText(slice: Slice): string {
  let text = '';
  slice.content.forEach((node, _offset, index) => {
    if (!node.isBlock) {
      text += inlineText(node);
      return;
    }
    if (index > 0) text += '\n';
    node.forEach((child) => {
      text += inlineText(child);
    });
  });
  return text;
}

export function sliceHtml(slice: Slice): string {
  const holder = document.createElement('div');
  holder.appendChild(DOMSerializer.fromSchema(composerSchema).serializeFragment(slice.content));
  return holder.innerHTML;
}

/** A pasted slice of our own: from the composer type, else from HTML naming our assets. */
export function pastedComposerSlice(data: DataTransfer, store: ComposerDraftStore): Slice | undefined {
  try {
    const json = data.getData(COMPOSER_CLIPBOARD_TYPE);
    const html = data.getData('text/html');
    let slice: Slice | undefined;
    if (json) slice = Slice.fromJSON(composerSchema, JSON.parse(json));
    else if (html.includes(ASSET_ATTRIBUTE)) {
      const holder = document.createElement('div');
      holder.innerHTML = sanitizeForParse(html);
      slice = PmDOMParser.fromSchema(composerSchema).parseSlice(holder);
    }
    return slice ? store.trustedSlice(slice) : undefined;
  } catch {
    return undefined;
  }
}

/** Keeps only the attachment markers and text structure before the schema reads pasted HTML. */
function sanitizeForParse(html: string): string {
  const doc = new window.DOMParser().parseFromString(html, 'text/html');
  doc.querySelectorAll('script, style, iframe, object').forEach((element) => element.remove());
  return doc.body.innerHTML;
}

export interface PasteSteps {
  markup: (html: string) => void;
  imageFile: (file: File) => void;
  text: (text: string) => void;
}

function imageFilesOf(data: DataTransfer): File[] {
  const fromItems = Array.from(data.items ?? [])
    .filter((item) => item.kind === 'file')
    .map((item) => item.getAsFile())
    .filter((file): file is File => Boolean(file));
  const files = fromItems.length > 0 ? fromItems : Array.from(data.files ?? []);
  return files.filter((file) => file.type.startsWith('image/'));
}

/**
 * Pasted HTML with image files: the images whose source is no safe address stand for the
 * files, so the text around each goes in before its file, in document order.
 */
export function routePaste(data: DataTransfer, steps: PasteSteps): boolean {
  const html = data.getData('text/html');
  const files = imageFilesOf(data);
  if (html && files.length === 0) {
    steps.markup(html);
    return true;
  }
  if (html) {
    const doc = new window.DOMParser().parseFromString(html, 'text/html');
    const images = Array.from(doc.body.querySelectorAll('img'));
    if (images.length === 0) {
      files.forEach(steps.imageFile);
      return true;
    }
    const placeholders = images.filter((image) => !isSafeMediaUrl(image.getAttribute('src'))).slice(0, files.length);
    const markupOf = (piece: string) => {
      const clean = sanitizeRichHtml(piece);
      if (!isBlankRichText(clean)) steps.markup(clean);
    };
    placeholders.forEach((image, index) => {
      const marker = `\ue000${index}\ue001`;
      image.replaceWith(marker);
    });
    let rest = doc.body.innerHTML;
    placeholders.forEach((_image, index) => {
      const marker = `\ue000${index}\ue001`;
      const at = rest.indexOf(marker);
      markupOf(rest.slice(0, at));
      steps.imageFile(files[index] as File);
      rest = rest.slice(at + marker.length);
    });
    markupOf(rest);
    return true;
  }
  const text = data.getData('text/plain');
  if (text) steps.text(text);
  files.forEach(steps.imageFile);
  return Boolean(text) || files.length > 0;
}
