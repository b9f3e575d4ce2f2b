import DOMPurify, { type DOMPurify as Purifier, type UponSanitizeElementHookEvent } from 'dompurify';
import { normalizeExternalUrl } from './links';
import { allowedTags, filterInlineStyle, isSafeMediaUrl, keepsAttribute, type RichTextOptions } from './richTextRules';

const HTML_NAMESPACE = 'http://www.w3.org/1999/xhtml';
/** Passes settle in two in practice; the bound only keeps a hostile text from looping. */
const MAX_PASSES = 4;

let purifier: Purifier | null = null;
/** Set during a pass that takes an element out and keeps its content in its place. */
let elementUnwrapped = false;

/** DOMPurify bound to the page's window, created on first use (never without a window). */
function windowPurifier(): Purifier {
  if (!purifier) {
    purifier = DOMPurify(window);
    purifier.addHook('uponSanitizeElement', watchElement);
  }
  return purifier;
}

/**
 * Notes every element about to be unwrapped (the body, root of the walk, stays). SVG and MathML
 * elements are unwrapped here: left to DOMPurify, one whose tag is allowed in HTML (an SVG link)
 * would be dropped with its text, while every removed element leaves its content.
 */
function watchElement(node: Node, event: UponSanitizeElementHookEvent): void {
  if (node.nodeType !== Node.ELEMENT_NODE) return;
  if ((node as Element).namespaceURI !== HTML_NAMESPACE) {
    elementUnwrapped = true;
    (node as Element).replaceWith(...Array.from(node.childNodes));
  } else if (!event.allowedTags[event.tagName] && event.tagName !== 'body') {
    elementUnwrapped = true;
  }
}

export function hasHtmlParser(): boolean {
  return typeof window !== 'undefined' && typeof window.DOMParser === 'function';
}

let inertDocument: Document | null = null;

/**
 * The HTML parsed into a new body element of one inert document, made once: nothing parsed into
 * it loads or runs, and a parse leaves no document of its own behind.
 */
export function parseInert(html: string): HTMLElement {
  inertDocument ??= new window.DOMParser().parseFromString('', 'text/html');
  const body = inertDocument.createElement('body');
  body.innerHTML = html;
  return body;
}

/**
 * Sanitises with the page's parser. Taking elements out can leave a tree the parser would never
 * build (a div inside a p, once a table between them is gone), which reads back differently;
 * such a result is sanitised again until it is stable, so sanitised text sanitises to itself.
 */
export function sanitizeWithDom(html: string, options: RichTextOptions): string {
  let clean = html;
  for (let pass = 0; pass < MAX_PASSES; pass++) {
    const { text, changedTree } = sanitizeOnce(clean, options);
    // An empty text needs no second look (and DOMPurify would answer it with an empty comment).
    if (text === clean || !changedTree || !text) return text;
    clean = text;
  }
  return clean;
}

/**
 * One pass: DOMPurify reduces the tree to the allowed elements (keeping the text of removed
 * elements, script and style text included, and comments); the attribute, link and media rules
 * then run over what it kept.
 */
function sanitizeOnce(html: string, options: RichTextOptions): { text: string; changedTree: boolean } {
  const sanitizer = windowPurifier();
  elementUnwrapped = false;
  const body = sanitizer.sanitize(html, {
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
  }) as HTMLElement | null;
  // A document whose body the parser replaced (a frameset) has nothing to show.
  if (!body) return { text: '', changedTree: false };
  applyElementRules(body, options);
  return { text: body.innerHTML.trim(), changedTree: elementUnwrapped };
}

function applyElementRules(root: HTMLElement, options: RichTextOptions): void {
  for (const element of Array.from(root.querySelectorAll('*'))) {
    for (const name of element.getAttributeNames()) {
      if (!keepsAttribute(element.localName, name, options)) element.removeAttribute(name);
    }
    if (element.hasAttribute('style')) {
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
