import { vi } from 'vitest';
import type { DesktopBridge, WindowState } from '../../core/desktopPort/bridgeTypes';
import { browserBridge } from '../../core/desktopPort/browserBridge';

export type FakeBridge = DesktopBridge & {
  [
    K in
      | 'notify'
      | 'logDiagnostic'
      | 'clearConversationNotifications'
      | 'clearMessageNotifications'
      | 'playNoticeSound'
      | 'saveNoticeSound'
      | 'getWindowState'
  ]: ReturnType<typeof vi.fn>;
};

/** The desktop variant as the notice service sees it; every member records its calls. */
export function createFakeBridge(windowState: WindowState = { focused: false, minimized: false, visible: true }) {
  return {
    ...browserBridge,
    isDesktop: true,
    platform: 'windows',
    notify: vi.fn(() => Promise.resolve()),
    logDiagnostic: vi.fn(() => Promise.resolve()),
    clearConversationNotifications: vi.fn(() => Promise.resolve()),
    clearMessageNotifications: vi.fn(() => Promise.resolve()),
    playNoticeSound: vi.fn(() => Promise.resolve()),
    saveNoticeSound: vi.fn(() => Promise.resolve()),
    getWindowState: vi.fn(() => Promise.resolve(windowState)),
  } as FakeBridge;
}
