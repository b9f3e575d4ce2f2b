import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DesktopBridge, NotificationOpen } from '../../core/desktopPort/bridgeTypes';
import { browserBridge } from '../../core/desktopPort/browserBridge';
import { clearWorkbenchOpen, takeWorkbenchOpen, WORKBENCH_NOTIFICATION_OPEN_EVENT } from '../../core/notificationScope';
import { listenForNotificationOpens } from './notificationOpens';

const SCOPE = 'm-1:a-1:s';

function setUp(pathname: string) {
  let handler: ((open: NotificationOpen) => void) | undefined;
  const stop = vi.fn();
  const bridge: DesktopBridge = {
    ...browserBridge,
    isDesktop: true,
    onNotificationOpen: vi.fn((_scope: string, next: (open: NotificationOpen) => void) => {
      handler = next;
      return Promise.resolve(stop);
    }),
    discardPendingNotificationOpen: vi.fn(() => Promise.resolve()),
  };
  const deps = {
    getBridge: () => Promise.resolve(bridge),
    pathname: () => pathname,
    navigate: vi.fn(),
    dismiss: vi.fn(),
    focusWindow: vi.fn(),
    logDiagnostic: vi.fn(),
  };
  const dispose = listenForNotificationOpens(SCOPE, deps);
  return { deps, bridge, stop, dispose, open: (open: NotificationOpen) => handler!(open) };
}

afterEach(() => clearWorkbenchOpen());

describe('toast opens in the agent shell', () => {
  it.each([
    ['elsewhere: routes to the conversation', '/reports', 'c-1', '/workbench?tab=mine&conversationId=c-1'],
    ['the reconnect summary: routes to the list', '/workbench', 'reconnect-summary', '/workbench?tab=mine'],
  ])('%s', async (_name, pathname, conversationId, path) => {
    const { deps, bridge, open } = setUp(pathname);
    await vi.waitFor(() => expect(bridge.onNotificationOpen).toHaveBeenCalled());
    await Promise.resolve();
    open({ conversationId, notificationScope: SCOPE, activationId: 1 });
    expect(deps.dismiss).toHaveBeenCalledWith(conversationId);
    expect(deps.navigate).toHaveBeenCalledWith(path);
    expect(deps.focusWindow).toHaveBeenCalled();
  });

  it('on the workbench hands the open over without a route change', async () => {
    const { deps, bridge, open } = setUp('/workbench/');
    await vi.waitFor(() => expect(bridge.onNotificationOpen).toHaveBeenCalled());
    const handedOver = vi.fn();
    window.addEventListener(WORKBENCH_NOTIFICATION_OPEN_EVENT, handedOver);
    open({ conversationId: 'c-1', notificationScope: SCOPE });
    window.removeEventListener(WORKBENCH_NOTIFICATION_OPEN_EVENT, handedOver);
    expect(deps.navigate).not.toHaveBeenCalled();
    expect(handedOver.mock.calls[0]![0].detail).toEqual({ conversationId: 'c-1', notificationScope: SCOPE });
    expect(takeWorkbenchOpen(SCOPE)).toBe('c-1');
  });

  it('ignores another scope and fails once disposed; disposing discards the pending open', async () => {
    const { deps, bridge, stop, dispose, open } = setUp('/reports');
    await vi.waitFor(() => expect(bridge.onNotificationOpen).toHaveBeenCalled());
    await Promise.resolve();
    open({ conversationId: 'c-1', notificationScope: 'm-1:a-1:old' });
    expect(deps.navigate).not.toHaveBeenCalled();
    dispose();
    expect(() => open({ conversationId: 'c-1', notificationScope: SCOPE })).toThrow('notification listener disposed');
    expect(stop).toHaveBeenCalled();
    await vi.waitFor(() => expect(bridge.discardPendingNotificationOpen).toHaveBeenCalledWith(SCOPE));
  });
});
