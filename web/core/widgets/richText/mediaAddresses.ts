import { resolveAssetUrl } from '../../api/assetUrl';

// Rich text keeps server paths such as "/uploads/a.png" as written (the cleaning rule allows them);
// shown in the program they would point at the program's own origin, so where rich text is drawn
// its pictures and videos take their address from the API base, as other assets do. What is
// stored or sent keeps the written path.

const MEDIA_ADDRESSES = [
  ['img', 'src'],
  ['video', 'src'],
  ['video', 'poster'],
  ['source', 'src'],
] as const;

/** The attribute that keeps the written path of a resolved address while it is being edited. */
export const WRITTEN_ADDRESS_ATTRIBUTE = 'data-written-src';

const isServerPath = (value: string) => value.startsWith('/') && !value.startsWith('//');

/** The address a picture or video of rich text is loaded from: a server path against the API base. */
export function richMediaAddress(value: string): string {
  const trimmed = value.trim();
  return isServerPath(trimmed) ? (resolveAssetUrl(trimmed) ?? trimmed) : value;
}

/** Whether the HTML may hold a media path at all (a cheap test before any parse). */
export function mayHoldMediaPath(html: string): boolean {
  return /\s(?:src|poster)\s*=\s*["']?\s*\/(?!\/)/i.test(html);
}

/** Resolves the media paths under `root`; with `keepWritten`, each keeps its path for `writtenMedia`. */
export function resolveMediaPaths(root: ParentNode, keepWritten = false): void {
  for (const [tag, attribute] of MEDIA_ADDRESSES) {
    for (const element of Array.from(root.querySelectorAll(`${tag}[${attribute}]`))) {
      const written = element.getAttribute(attribute) ?? '';
      const shown = richMediaAddress(written);
      if (shown === written) continue;
      if (keepWritten && attribute === 'src') element.setAttribute(WRITTEN_ADDRESS_ATTRIBUTE, written);
      element.setAttribute(attribute, shown);
    }
  }
}

/** The HTML with its media paths resolved, for showing. */
export function withResolvedMedia(html: string): string {
  if (!mayHoldMediaPath(html)) return html;
  const template = document.createElement('template');
  template.innerHTML = html;
  resolveMediaPaths(template.content);
  return template.innerHTML;
}

/** Puts back the written paths that `resolveMediaPaths` kept (an edited picture keeps its own). */
export function restoreWrittenMedia(root: ParentNode): void {
  for (const element of Array.from(root.querySelectorAll(`[${WRITTEN_ADDRESS_ATTRIBUTE}]`))) {
    const written = element.getAttribute(WRITTEN_ADDRESS_ATTRIBUTE) ?? '';
    element.removeAttribute(WRITTEN_ADDRESS_ATTRIBUTE);
    if (element.getAttribute('src') === richMediaAddress(written)) element.setAttribute('src', written);
  }
}
