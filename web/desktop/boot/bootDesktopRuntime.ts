import type { DesktopBridge } from '../../core/desktopPort/bridgeTypes';
import { installDiagnostics } from '../diagnostics';
import { getDesktopBridge, isDesktopShell } from '../getDesktopBridge';
import { detectDesktopPlatform, drawsOwnTitleBar } from '../platform';
import { markCustomTitlebar } from '../frame/titlebarMode';
import { installContextMenuGuard } from './contextMenuGuard';
import { installTextSelectionGuard } from './textSelectionGuard';
import { installWindowsCopyBridge } from './windowsCopyBridge';
import { startDesktopUpdater } from '../updater/desktopUpdater';

export interface BootEnvironment {
  inShell: boolean;
  userAgent: string;
  bridge: () => Promise<DesktopBridge>;
}

const pageEnvironment = (): BootEnvironment => ({
  inShell: isDesktopShell,
  userAgent: typeof navigator === 'undefined' ? '' : navigator.userAgent,
  bridge: getDesktopBridge,
});

function setPlatform(platform: string): void {
  if (typeof document !== 'undefined') document.documentElement.dataset.desktopPlatform = platform;
}

/** Marks the platform and installs the guards that the bridge's platform needs. */
export function applyBridgePlatform(bridge: DesktopBridge): void {
  const { platform } = bridge;
  setPlatform(platform);
  if (!bridge.isDesktop) return;
  const ownTitleBar = drawsOwnTitleBar(platform);
  if (ownTitleBar) markCustomTitlebar(true);
  if (ownTitleBar || platform === 'macos') installContextMenuGuard();
  if (platform === 'macos') installTextSelectionGuard();
  if (ownTitleBar) installWindowsCopyBridge();
}

/**
 * The desktop runtime's start, run while the application module loads: the platform marker and
 * the title-bar mode before the first render, diagnostics, the update flow, and the guards once the
 * bridge is ready.
 */
export function bootDesktopRuntime(environment: BootEnvironment = pageEnvironment()): Promise<void> {
  if (!environment.inShell) {
    setPlatform('web');
  } else {
    // A frameless window needs its title bar from the first render, before the bridge is ready.
    const platform = detectDesktopPlatform(environment.userAgent);
    if (drawsOwnTitleBar(platform)) {
      setPlatform(platform);
      markCustomTitlebar(false);
    }
  }
  installDiagnostics();
  startDesktopUpdater();
  if (!environment.inShell) return Promise.resolve();
  return environment.bridge().then(applyBridgePlatform);
}
