import { describe, expect, it, vi } from 'vitest';
import type { DesktopBridge } from '../core/desktopPort/bridgeTypes';
import { browserBridge } from '../core/desktopPort/browserBridge';
import { createDesktopVariant } from './desktopBridge';
import { FakeShell } from './testing/fakeShell';
import { nimbrelApiFrom } from './nimbrel';
import { SHELL_EVENTS } from '../core/desktopPort/shellSeam';

function setup() {
  const shell = new FakeShell();
  const bridge = createDesktopVariant(nimbrelApiFrom(shell), 'linux', async () => null);
  return { shell, bridge };
}

describe('desktop bridge commands', () => {
  it.each<[string, (bridge: DesktopBridge) => Promise<unknown>, string, Record<string, unknown>]>([
    [
      'notify without a body',
      (b) => b.notify({ title: '收到新消息', conversationId: 'c', notificationScope: 's', expiresAtMs: 9 }),
      'notify',
      { title: '收到新消息', body: '', conversationId: 'c', notificationScope: 's', expiresAtMs: 9 },
    ],
    [
      'discarding a scope',
      (b) => b.discardPendingNotificationOpen(' s '),
      'discard_pending_notification_open',
      { notificationScope: 's' },
    ],
    [
      'clearing one conversation',
      (b) => b.clearConversationNotifications('c'),
      'clear_conversation_notifications',
      { conversationId: 'c' },
    ],
    ['clearing all toasts', (b) => b.clearMessageNotifications(), 'clear_message_notifications', {}],
    ['the default notice sound', (b) => b.playNoticeSound(), 'play_notice_sound', { kind: 'message', preset: null }],
    [
      'saving a sound',
      (b) => b.saveNoticeSound('queue', new Uint8Array([0, 255])),
      'save_notice_sound',
      { kind: 'queue', data: [0, 255] },
    ],
    ['resetting a sound', (b) => b.resetNoticeSound('newVisitor'), 'reset_notice_sound', { kind: 'newVisitor' }],
    ['speaking', (b) => b.speakNotice('你好'), 'speak_notice', { text: '你好' }],
    [
      'reporting the status',
      (b) => b.reportStatus('busy', true, { scope: 's', mobilePushWithDesktop: true }),
      'report_status',
      { status: 'busy', loggedIn: true, trayState: { scope: 's', mobilePushWithDesktop: true } },
    ],
    [
      'completing without an error',
      (b) => b.completeTrayAction({ scope: 's', requestId: 3 }, ''),
      'complete_tray_action',
      { scope: 's', requestId: 3, error: null },
    ],
    [
      'completing with an error',
      (b) => b.completeTrayAction({ scope: 's', requestId: 3 }, '失败'),
      'complete_tray_action',
      { scope: 's', requestId: 3, error: '失败' },
    ],
    [
      'a diagnostic without detail',
      (b) => b.logDiagnostic('x.y'),
      'log_diagnostic',
      { payload: { event: 'x.y', detail: {} } },
    ],
  ])('%s', async (_name, call, command, args) => {
    const { shell, bridge } = setup();
    await call(bridge);
    expect(shell.calls).toEqual([{ command, args }]);
  });

  it('sends nothing to discard a blank scope', async () => {
    const { shell, bridge } = setup();
    await bridge.discardPendingNotificationOpen('  ');
    expect(shell.calls).toEqual([]);
  });

  it('passes a command failure on as the shell text', async () => {
    const { shell, bridge } = setup();
    shell.answer('notify', () => {
      throw 'Windows 会话通知缺少 conversationId 或 notificationScope';
    });
    await expect(bridge.notify({ title: 't', conversationId: '', notificationScope: '' })).rejects.toBe(
      'Windows 会话通知缺少 conversationId 或 notificationScope',
    );
  });

  it('sends a title-bar colour once, and again after a failure', async () => {
    const { shell, bridge } = setup();
    await bridge.setTitlebarColor('#2f6bff');
    await bridge.setTitlebarColor(' #2F6BFF ');
    await bridge.setTitlebarColor('  ');
    shell.answer('set_titlebar_color', () => {
      throw '标题栏颜色必须是 6 位十六进制色值';
    });
    await expect(bridge.setTitlebarColor('#e6f0ff')).rejects.toBe('标题栏颜色必须是 6 位十六进制色值');
    shell.answer('set_titlebar_color', () => null);
    await bridge.setTitlebarColor('#e6f0ff');
    expect(shell.commands('set_titlebar_color')).toEqual([{ hex: '#2F6BFF' }, { hex: '#E6F0FF' }, { hex: '#E6F0FF' }]);
  });

  it('reads the window state as one, failing when one read fails', async () => {
    const { shell, bridge } = setup();
    shell.answer('plugin:window|is_focused', () => true).answer('plugin:window|is_visible', () => true);
    await expect(bridge.getWindowState()).resolves.toEqual({ focused: true, minimized: false, visible: true });
    shell.answer('plugin:window|is_minimized', () => {
      throw 'gone';
    });
    await expect(bridge.getWindowState()).rejects.toBe('gone');
  });

  it('reports the maximised state after each resize', async () => {
    const { shell, bridge } = setup();
    let maximized = false;
    shell.answer('plugin:window|is_maximized', () => maximized);
    const seen: boolean[] = [];
    await bridge.onMaximizeChange((value) => seen.push(value));
    maximized = true;
    shell.emit('nimbrel://resize', null);
    await vi.waitFor(() => expect(seen).toEqual([true]));
  });

  it('tells the page of close requests', async () => {
    const { shell, bridge } = setup();
    const closed = vi.fn();
    const unsubscribe = await bridge.onCloseRequested(closed);
    shell.emit('nimbrel://close-requested', null);
    unsubscribe();
    shell.emit('nimbrel://close-requested', null);
    await vi.waitFor(() => expect(closed).toHaveBeenCalledTimes(1));
  });

  it('hands on only valid tray requests', async () => {
    const { shell, bridge } = setup();
    const requests: unknown[] = [];
    await bridge.onTrayStatusChange((request) => requests.push(request));
    shell.emit(SHELL_EVENTS.trayStatusChangeRequested, { scope: 's', requestId: '5', status: 'busy' });
    shell.emit(SHELL_EVENTS.trayStatusChangeRequested, { scope: 's', requestId: 5, status: 'Busy' });
    expect(requests).toEqual([{ scope: 's', requestId: 5, status: 'busy' }]);
  });
});

describe('browser bridge', () => {
  it('does nothing and answers at once', async () => {
    expect(browserBridge.isDesktop).toBe(false);
    expect(browserBridge.platform).toBe('web');
    await expect(browserBridge.isMaximized()).resolves.toBe(false);
    await expect(browserBridge.setUnreadBadge(3)).resolves.toBeUndefined();
    const unsubscribes = await Promise.all([
      browserBridge.onNotificationOpen('s', vi.fn()),
      browserBridge.onTrayStatusChange(vi.fn()),
      browserBridge.onCloseRequested(vi.fn()),
      browserBridge.onMaximizeChange(vi.fn()),
    ]);
    for (const unsubscribe of unsubscribes) expect(unsubscribe()).toBeUndefined();
  });

  it('reads the window state from the document', async () => {
    await expect(browserBridge.getWindowState()).resolves.toEqual({
      focused: document.hasFocus(),
      minimized: false,
      visible: document.visibilityState === 'visible',
    });
  });
});
