import type { DesktopBridge } from '../core/desktopPort/bridgeTypes';
import { browserBridge } from '../core/desktopPort/browserBridge';
import { createDesktopVariant } from './desktopBridge';
import { hasNimbrelInternals, loadNimbrelApi } from './nimbrel';
import { detectDesktopPlatform } from './platform';
import { clearToastsAtStartup } from './startupClear';

/** Whether the page runs inside the desktop shell; fixed when the module loads. */
export const isDesktopShell: boolean = hasNimbrelInternals();

async function createBridge(): Promise<DesktopBridge> {
  try {
    const api = loadNimbrelApi();
    const platform = detectDesktopPlatform(navigator.userAgent);
    // Toasts of an earlier run would open conversations of a session that no longer exists.
    if (platform !== 'macos') await clearToastsAtStartup(api);
    return createDesktopVariant(api, platform);
  } catch (error) {
    console.error('[desktop] Nimbrel API 初始化失败', error);
    return browserBridge;
  }
}

const bridge: Promise<DesktopBridge> = isDesktopShell ? createBridge() : Promise.resolve(browserBridge);

/** The page's one bridge; inside the shell it resolves once the start-up clearing is done. Never rejects. */
export function getDesktopBridge(): Promise<DesktopBridge> {
  return bridge;
}
