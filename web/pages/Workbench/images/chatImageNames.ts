/** The image extensions the page offers and accepts, in this order. */
export const chatImageExtensions = ['gif', 'jpeg', 'jpg', 'png', 'webp'] as const;

const NAME_PART_LIMIT = 180;

/** The lower-cased image extension that ends the name or address (before any "?" or "#"), or "". */
export function imageFileExtension(text: string): string {
  const match = /\.([A-Za-z0-9]+)(?:[?#].*)?$/s.exec(text.trim());
  const extension = match?.[1]?.toLowerCase() ?? '';
  return (chatImageExtensions as readonly string[]).includes(extension) ? extension : '';
}

/** A name part safe in every file system: reserved characters replaced, no trailing dots or spaces. */
function cleanNamePart(text: string): string {
  const replaced = text.replace(/[\\/:*?"<>|\u0000-\u001f]/g, '-').replace(/[. ]+$/, '');
  return replaced.slice(0, NAME_PART_LIMIT);
}

function lastPathSegment(url: string): string {
  try {
    const segments = new URL(url).pathname.split('/');
    return cleanNamePart(decodeURIComponent(segments[segments.length - 1] ?? ''));
  } catch {
    return '';
  }
}

/** The suggested file name: the attachment's name, else the address's, else a name with the address's extension. */
export function chatImageFileName(url: string, fileName: string): string {
  const named = cleanNamePart(fileName.trim());
  if (named && imageFileExtension(named)) return named;
  const segment = lastPathSegment(url);
  if (segment && imageFileExtension(segment)) return segment;
  return `${named || '图片'}.${imageFileExtension(url) || 'png'}`;
}

/** The extension that fits a content type: "jpg" for JPEG, else the part after "image/". */
export function extensionOfType(type: string): string {
  return type === 'image/jpeg' ? 'jpg' : type.replace(/^image\//, '');
}
