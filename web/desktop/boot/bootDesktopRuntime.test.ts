import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DesktopBridge } from '../../core/desktopPort/bridgeTypes';
import { browserBridge } from '../../core/desktopPort/browserBridge';
import { PAGE_EVENTS } from '../../core/desktopPort/shellSeam';
import { bootDesktopRuntime } from './bootDesktopRuntime';

const guards = vi.hoisted(() => ({
  installDiagnostics: vi.fn(),
  installContextMenuGuard: vi.fn(),
  installTextSelectionGuard: vi.fn(),
  installWindowsCopyBridge: vi.fn(),
  startDesktopUpdater: vi.fn(),
}));
vi.mock('../diagnostics', () => ({ installDiagnostics: guards.installDiagnostics }));
vi.mock('./contextMenuGuard', () => ({ installContextMenuGuard: guards.installContextMenuGuard }));
vi.mock('./textSelectionGuard', () => ({ installTextSelectionGuard: guards.installTextSelectionGuard }));
vi.mock('./windowsCopyBridge', () => ({ installWindowsCopyBridge: guards.installWindowsCopyBridge }));
vi.mock('../updater/desktopUpdater', () => ({ startDesktopUpdater: guards.startDesktopUpdater }));

const AGENTS = {
  linux: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 QtWebEngine/6.4.2 Chrome/102.0.5005.177',
  windows: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36',
  macos: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36',
};

const root = document.documentElement;
const desktop = (platform: DesktopBridge['platform']): DesktopBridge => ({
  ...browserBridge,
  isDesktop: true,
  platform,
});
const installed = () =>
  Object.entries(guards)
    .filter(
      ([name, install]) => name.startsWith('install') && name !== 'installDiagnostics' && install.mock.calls.length > 0,
    )
    .map(([name]) => name);

beforeEach(() => {
  for (const install of Object.values(guards)) install.mockClear();
});

afterEach(() => {
  delete root.dataset.desktopPlatform;
  delete root.dataset.windowsTitlebar;
});

describe('bootDesktopRuntime', () => {
  it('marks a browser page "web" and installs no guard', async () => {
    const bridge = vi.fn();
    await bootDesktopRuntime({ inShell: false, userAgent: AGENTS.windows, bridge });
    expect(root.dataset.desktopPlatform).toBe('web');
    expect(root.dataset.windowsTitlebar).toBeUndefined();
    expect(guards.installDiagnostics).toHaveBeenCalledTimes(1);
    expect(guards.startDesktopUpdater).toHaveBeenCalledTimes(1);
    expect(bridge).not.toHaveBeenCalled();
    expect(installed()).toEqual([]);
  });

  it.each([
    ['linux', ['installContextMenuGuard', 'installWindowsCopyBridge']],
    ['windows', ['installContextMenuGuard', 'installWindowsCopyBridge']],
    ['macos', ['installContextMenuGuard', 'installTextSelectionGuard']],
  ] as const)('on %s installs %j once the bridge is ready', async (platform, expected) => {
    let ready: (bridge: DesktopBridge) => void = () => undefined;
    const modeEvents = vi.fn();
    window.addEventListener(PAGE_EVENTS.titlebarMode, modeEvents);
    const booted = bootDesktopRuntime({
      inShell: true,
      userAgent: AGENTS[platform],
      bridge: () => new Promise((resolve) => (ready = resolve)),
    });
    // Before the bridge: a frameless window is already in the custom mode; macOS waits.
    const frameless = platform !== 'macos';
    expect(root.dataset.desktopPlatform).toBe(frameless ? platform : undefined);
    expect(root.dataset.windowsTitlebar).toBe(frameless ? 'custom' : undefined);
    expect(installed()).toEqual([]);

    ready(desktop(platform));
    await booted;
    window.removeEventListener(PAGE_EVENTS.titlebarMode, modeEvents);
    expect(root.dataset.desktopPlatform).toBe(platform);
    expect(root.dataset.windowsTitlebar).toBe(frameless ? 'custom' : undefined);
    expect(modeEvents).toHaveBeenCalledTimes(frameless ? 1 : 0);
    expect(installed()).toEqual(expected);
  });

  it('falls back to "web" without guards when the bridge fell back to the browser variant', async () => {
    await bootDesktopRuntime({ inShell: true, userAgent: AGENTS.linux, bridge: () => Promise.resolve(browserBridge) });
    expect(root.dataset.desktopPlatform).toBe('web');
    expect(installed()).toEqual([]);
  });
});
