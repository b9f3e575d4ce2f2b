import { setDesktopLinkOpener } from '../core/text/openExternal';
import { hasNimbrelInternals, loadNimbrelApi, openWithSystem } from './nimbrel';

/**
 * Inside the shell, external links open in the system's browser through the framework's shell
 * open operation (the page's own window.open leads nowhere there). Does nothing in a browser.
 */
export function installDesktopLinkOpener(): void {
  if (!hasNimbrelInternals()) return;
  try {
    const api = loadNimbrelApi();
    setDesktopLinkOpener((url) => openWithSystem(api, url));
  } catch (error) {
    console.error('[desktop] Nimbrel API 初始化失败', error);
  }
}
