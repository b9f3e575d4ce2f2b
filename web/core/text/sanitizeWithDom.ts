import DOMPurify, { type DOMPurify as Purifier } from 'dompurify';
import { normalizeExternalUrl } from './links';
import { allowedTags, filterInlineStyle, isSafeMediaUrl, type RichTextOptions } from './richTextRules';

let purifier: Purifier | null = null;

/** DOMPurify bound to the page's window, created on first use (never without a window). */
function windowPurifier(): Purifier {
  purifier ??= DOMPurify(window);
  return purifier;
}

export function hasHtmlParser(): boolean {
  return typeof window !== 'undefined' && typeof window.DOMParser === 'function';
}

/** An inert document: nothing parsed into it loads or runs. */
export function parseInert(html: string): HTMLElement {
  return new window.DOMParser().parseFromString(html, 'text/html').body;
}

/**
 * Sanitises with the page's parser. DOMPurify reduces the tree to the allowed elements and
 * attributes (keeping the text of removed elements, script and style text included, and
 * comments); the link and media rules then run over what it kept.
 */
export function sanitizeWithDom(html: string, options: RichTextOptions): string {
  const body = windowPurifier().sanitize(html, {
    ALLOWED_TAGS: [...allowedTags(options), '#text', '#comment'],
    ALLOWED_ATTR: ['href', 'src', 'alt', 'title', 'poster', ...(options.allowFormatting ? ['style'] : [])],
    ALLOW_DATA_ATTR: false,
    ALLOW_ARIA_ATTR: false,
    KEEP_CONTENT: true,
    FORBID_CONTENTS: [],
    SAFE_FOR_XML: false,
    // Leading script or style text would otherwise be parsed into the head and lost.
    FORCE_BODY: true,
    RETURN_DOM: true,
  }) as HTMLElement;
  applyElementRules(body, options);
  return body.innerHTML.trim();
}

function applyElementRules(root: HTMLElement, options: RichTextOptions): void {
  for (const element of Array.from(root.querySelectorAll('*'))) {
    if (options.allowFormatting && element.hasAttribute('style')) {
      const style = filterInlineStyle(element.getAttribute('style'));
      if (style) element.setAttribute('style', style);
      else element.removeAttribute('style');
    }
    switch (element.localName) {
      case 'a':
        applyLinkRule(element);
        break;
      case 'img':
        if (!isSafeMediaUrl(element.getAttribute('src'))) element.remove();
        break;
      case 'video':
        applyVideoRule(element);
        break;
    }
  }
}

function applyLinkRule(link: Element): void {
  const href = normalizeExternalUrl(link.getAttribute('href'));
  if (href) {
    link.setAttribute('href', href);
    link.setAttribute('target', '_blank');
    link.setAttribute('rel', 'noreferrer');
  } else {
    link.removeAttribute('href');
  }
}

function applyVideoRule(video: Element): void {
  if (!isSafeMediaUrl(video.getAttribute('src'))) {
    video.remove();
    return;
  }
  if (video.hasAttribute('poster') && !isSafeMediaUrl(video.getAttribute('poster'))) video.removeAttribute('poster');
  video.setAttribute('controls', '');
  video.setAttribute('preload', 'metadata');
}
