import { normalizeExternalUrl } from './links';

/** Opens an address with the system's browser; the desktop facade provides it inside the shell. */
export type DesktopLinkOpener = (url: string) => Promise<void>;

let desktopLinkOpener: DesktopLinkOpener | null = null;

/** Called once by the desktop runtime when the page runs inside the shell. */
export function setDesktopLinkOpener(opener: DesktopLinkOpener): void {
  desktopLinkOpener = opener;
}

/** The one way to open an external link: http and https only. */
export async function openExternal(url: string, stillWanted?: () => boolean): Promise<void> {
  const href = normalizeExternalUrl(url);
  if (!href) throw new Error('链接地址无效，仅支持 http 或 https');
  if (typeof window === 'undefined') throw new Error('当前环境无法打开外部链接');
  if (desktopLinkOpener) {
    if (stillWanted && !stillWanted()) return;
    await desktopLinkOpener(href);
    return;
  }
  if (!stillWanted || stillWanted()) window.open(href, '_blank', 'noopener,noreferrer');
}
