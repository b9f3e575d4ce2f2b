import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DesktopBridge } from '../core/desktopPort/bridgeTypes';
import { createFakeBridge, type FakeBridge } from './testing/fakeBridge';
import type * as ServiceModule from './noticeService';

const desktopEnvironment = vi.hoisted(() => ({ inShell: false, bridge: undefined as unknown as DesktopBridge }));
vi.mock('../desktop', () => ({
  get isDesktopShell() {
    return desktopEnvironment.inShell;
  },
  getDesktopBridge: () => Promise.resolve(desktopEnvironment.bridge),
}));
vi.mock('./noticeSounds', () => ({ playNotice: vi.fn(() => Promise.resolve(true)) }));
vi.mock('./inAppNotices', () => ({
  showInAppNotice: vi.fn((_title: string, _body: string, _key: string, onClick?: () => void) => onClick),
  closeInAppNotice: vi.fn(),
  closeAllInAppNotices: vi.fn(),
}));
vi.mock('./browserNotices', () => ({
  showBrowserNotification: vi.fn(),
  closeBrowserNotification: vi.fn(),
  closeAllBrowserNotifications: vi.fn(),
}));

type Service = typeof ServiceModule;
const NOW = Date.parse('2026-03-01T08:00:00.000Z');
const SCOPE = 'm-1:a-1:abc';
let service: Service;
let sounds: { playNotice: ReturnType<typeof vi.fn> };
let inApp: { showInAppNotice: ReturnType<typeof vi.fn>; closeInAppNotice: ReturnType<typeof vi.fn> };
let browser: { showBrowserNotification: ReturnType<typeof vi.fn> };
let bridge: FakeBridge;

async function load(inShell: boolean, windowState?: Parameters<typeof createFakeBridge>[0]) {
  vi.resetModules();
  vi.clearAllMocks();
  bridge = createFakeBridge(windowState);
  desktopEnvironment.inShell = inShell;
  desktopEnvironment.bridge = bridge;
  service = await import('./noticeService');
  sounds = (await import('./noticeSounds')) as never;
  inApp = (await import('./inAppNotices')) as never;
  browser = (await import('./browserNotices')) as never;
}

const message = (extra: Partial<Parameters<Service['notifyIncomingMessage']>[0]> = {}) => ({
  conversationId: 'c-1',
  messageId: 'm-1',
  scope: SCOPE,
  visitor: '张三',
  content: '你好',
  ...extra,
});

const settle = () => vi.runAllTimersAsync();
const diagnostics = (event: string) =>
  bridge.logDiagnostic.mock.calls.filter(([name]) => name === event).map(([, detail]) => detail);

beforeEach(async () => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  localStorage.clear();
  await load(false);
});
afterEach(() => vi.useRealTimers());

describe('freshness', () => {
  it.each([
    ['59,999 ms old', { emittedAt: NOW - 59_999 }, NOW + 1],
    ['exactly 60 s old', { emittedAt: NOW - 60_000 }, undefined],
    [
      'an unreadable emission time, a fresh message time',
      { emittedAt: 'soon', messageCreatedAt: NOW - 1000 },
      NOW + 59_000,
    ],
    ['no times at all', {}, NOW + 60_000],
    ['an ISO text with a zone', { emittedAt: '2026-03-01T16:00:00+08:00' }, NOW + 60_000],
    ['5 min ahead', { emittedAt: NOW + 300_000 }, NOW + 60_000],
    ['5 min and 1 ms ahead', { emittedAt: NOW + 300_001 }, undefined],
    [
      'a stale emission time wins over a fresh receipt time',
      { emittedAt: NOW - 90_000, clientReceivedAt: NOW },
      undefined,
    ],
  ])('%s', async (_name, times, expiresAtMs) => {
    await load(true);
    const raised = service.notifyIncomingMessage(message(times));
    await settle();
    expect(raised).toBe(expiresAtMs !== undefined);
    if (expiresAtMs === undefined) {
      expect(bridge.notify).not.toHaveBeenCalled();
      expect(diagnostics('notification.message_suppressed_stale')).toHaveLength(1);
    } else {
      expect(bridge.notify).toHaveBeenCalledWith({
        title: '收到新消息',
        body: '张三：你好',
        conversationId: 'c-1',
        notificationScope: SCOPE,
        expiresAtMs,
      });
      expect(sounds.playNotice).toHaveBeenCalledWith('message', expiresAtMs, undefined, true);
    }
  });

  it('keeps a stale message recorded: seen again it is a duplicate', async () => {
    await load(true);
    expect(service.notifyIncomingMessage(message({ emittedAt: NOW - 70_000 }))).toBe(false);
    expect(service.notifyIncomingMessage(message({ emittedAt: NOW - 70_000 }))).toBe(false);
    await settle();
    expect(diagnostics('notification.message_suppressed_stale')).toHaveLength(1);
    expect(diagnostics('notification.message_suppressed_duplicate')).toEqual([
      { conversationId: 'c-1', messageId: 'm-1' },
    ]);
  });
});

describe('de-duplication by scope, kind and id', () => {
  it.each([
    ['the same message id', message(), message(), false],
    ['the same message id under another scope', message(), message({ scope: 'm-1:a-1:other' }), true],
    ['no id, same conversation, times and content', message({ messageId: '' }), message({ messageId: ' ' }), false],
    ['no id, other content', message({ messageId: '' }), message({ messageId: '', content: '在吗' }), true],
  ])('%s', (_name, first, second, secondRaises) => {
    expect(service.notifyIncomingMessage(first)).toBe(true);
    expect(service.notifyIncomingMessage(second)).toBe(secondRaises);
  });

  it.each([
    ['two new-visitor events without event id', {}, {}, false],
    ['a queue event after a new-visitor event', {}, { kind: 'queue' }, true],
    [
      'two transfers with different ids',
      { reason: 'transfer', eventId: 't-1' },
      { reason: 'transfer', eventId: 't-2' },
      true,
    ],
    [
      'the same transfer twice',
      { reason: 'transfer', eventId: 't-1' },
      { reason: 'transfer', eventId: ' t-1 ' },
      false,
    ],
  ] as const)('%s', (_name, first, second, secondRaises) => {
    const event = (extra: object) => ({ conversationId: 'c-2', scope: SCOPE, ...extra });
    expect(service.notifyConversationEvent(event(first))).toBe(true);
    expect(service.notifyConversationEvent(event(second))).toBe(secondRaises);
  });

  it('survives a reload of the page', async () => {
    expect(service.notifyIncomingMessage(message())).toBe(true);
    await load(false);
    expect(service.notifyIncomingMessage(message())).toBe(false);
  });
});

describe('texts and preferences', () => {
  it.each([
    ['81 characters', { content: 'x'.repeat(81) }, `张三：${'x'.repeat(80)}...`],
    ['an emoji across the 80th code unit', { content: `${'x'.repeat(79)}😀x` }, `张三：${'x'.repeat(79)}...`],
    ['an emoji ending at the 80th code unit', { content: `${'x'.repeat(78)}😀x` }, `张三：${'x'.repeat(78)}😀...`],
    ['text already plain', { content: '<i>斜体</i> &lt;u&gt;' }, '张三：<i>斜体</i> &lt;u&gt;'],
    ['blanks and line breaks only', { content: ' \n\t ' }, '张三：发来一条新消息'],
    ['runs of white space', { content: ' a \n\n b ' }, '张三：a b'],
    ['a visitor name of blanks', { visitor: '   ' }, '访客：你好'],
    ['a visitor name with an override', { visitor: '访客\u202egpj.exe' }, '访客gpj.exe：你好'],
    ['a right-to-left visitor name', { visitor: 'سارة' }, '\u2068سارة\u2069：你好'],
  ])('message body with %s', (_name, extra, body) => {
    service.notifyIncomingMessage(message(extra));
    expect(inApp.showInAppNotice).toHaveBeenCalledWith('收到新消息', body, 'incoming-message-c-1', undefined);
  });

  it.each([
    [
      'a transfer',
      { reason: 'transfer' },
      '收到转接客户',
      '李四已转接给你，请及时接待。',
      'transfer-c-2',
      'newVisitor',
    ],
    ['a queued visitor', { kind: 'queue' }, '有新访客进入排队', '李四正在排队，请及时接入。', 'queue-c-2', 'queue'],
    ['a new visitor', {}, '有新访客进线咨询', '李四进入咨询，请及时回复。', 'newVisitor-c-2', 'newVisitor'],
  ] as const)('%s', (_name, extra, title, body, key, soundKind) => {
    service.notifyConversationEvent({ conversationId: 'c-2', scope: SCOPE, visitor: '李四', ...extra });
    expect(inApp.showInAppNotice).toHaveBeenCalledWith(title, body, key, undefined);
    expect(sounds.playNotice).toHaveBeenCalledWith(soundKind, NOW + 60_000, undefined, true);
  });

  it('with the queue alert off raises no visitor notice but plays its sound', async () => {
    localStorage.setItem('ondaro:message-notice-preferences', JSON.stringify({ queueAlert: false }));
    await load(true);
    expect(service.notifyConversationEvent({ conversationId: 'c-2', scope: SCOPE, kind: 'queue' })).toBe(true);
    await settle();
    expect(inApp.showInAppNotice).not.toHaveBeenCalled();
    expect(bridge.notify).not.toHaveBeenCalled();
    expect(sounds.playNotice).toHaveBeenCalledWith('queue', NOW + 60_000, undefined, true);
  });

  it.each([
    [true, true],
    [false, false],
  ])('a message of the open conversation gets only its sound (message sound %s)', async (messageSound, answer) => {
    localStorage.setItem('ondaro:message-notice-preferences', JSON.stringify({ messageSound }));
    await load(true);
    expect(service.notifyIncomingMessage(message({ activeConversationId: 'c-1' }))).toBe(answer);
    await settle();
    expect(bridge.notify).not.toHaveBeenCalled();
    expect(sounds.playNotice).toHaveBeenCalledTimes(messageSound ? 1 : 0);
  });
});

describe('toasts inside the shell', () => {
  const foreground = { focused: true, minimized: false, visible: true };

  it.each([
    ['a message', () => service.notifyIncomingMessage(message()), 0],
    ['a new visitor', () => service.notifyConversationEvent({ conversationId: 'c-2', scope: SCOPE }), 0],
    [
      'a queued visitor',
      () => service.notifyConversationEvent({ conversationId: 'c-2', scope: SCOPE, kind: 'queue' }),
      0,
    ],
    [
      'a transfer',
      () => service.notifyConversationEvent({ conversationId: 'c-2', scope: SCOPE, reason: 'transfer' }),
      1,
    ],
  ])('with the main window in the foreground: %s', async (_name, raise, toasts) => {
    await load(true, foreground);
    raise();
    await settle();
    expect(bridge.notify).toHaveBeenCalledTimes(toasts);
    const withheld = diagnostics('notification.native_suppressed_foreground');
    expect(withheld).toHaveLength(1 - toasts);
    if (toasts === 0) expect(withheld[0]).toMatchObject(foreground);
  });

  it.each([
    ['a dismissal', () => service.dismissConversationNotices('c-1'), 0],
    ['clearing all notices', () => void service.clearAllNotices(), 0],
    ['a later notice of the same conversation', () => service.notifyIncomingMessage(message({ messageId: 'm-2' })), 1],
  ])('%s while the window state is read', async (_name, between, toasts) => {
    await load(true);
    service.notifyIncomingMessage(message());
    between();
    await settle();
    expect(bridge.notify).toHaveBeenCalledTimes(toasts);
  });

  it('reports a refused toast with its error text', async () => {
    await load(true);
    bridge.notify.mockRejectedValueOnce('通知范围无效');
    service.notifyIncomingMessage(message());
    await settle();
    expect(diagnostics('notification.native_submit_failed')).toEqual([
      { conversationId: 'c-1', messageId: 'm-1', error: '通知范围无效' },
    ]);
  });

  it('clears toasts of a conversation and of the program', async () => {
    await load(true);
    service.dismissConversationNotices(' c-1 ');
    await service.clearAllNotices();
    expect(bridge.clearConversationNotifications).toHaveBeenCalledWith('c-1');
    expect(bridge.clearMessageNotifications).toHaveBeenCalledTimes(1);
    expect(inApp.closeInAppNotice.mock.calls.map(([key]) => key)).toEqual([
      'incoming-message-c-1',
      'newVisitor-c-1',
      'queue-c-1',
      'transfer-c-1',
    ]);
  });
});

describe('in a browser', () => {
  it.each([
    ['visible and focused', 'visible', true, 0],
    ['hidden', 'hidden', true, 1],
    ['unfocused', 'visible', false, 1],
  ] as const)('a page %s', (_name, visibility, focused, notifications) => {
    vi.spyOn(document, 'visibilityState', 'get').mockReturnValue(visibility);
    vi.spyOn(document, 'hasFocus').mockReturnValue(focused);
    service.notifyIncomingMessage(message());
    expect(inApp.showInAppNotice).toHaveBeenCalledTimes(1);
    expect(browser.showBrowserNotification).toHaveBeenCalledTimes(notifications);
    vi.restoreAllMocks();
  });
});

describe('foreground registration', () => {
  it('hands the notices to the workbench while it shows and is registered', () => {
    window.location.hash = '#/workbench?tab=mine';
    const release = service.registerNoticeForeground();
    const second = service.registerNoticeForeground();
    expect([service.isWorkbenchNoticeOwner(), service.canShellRaiseNotices()]).toEqual([true, false]);
    release();
    release();
    expect(service.isWorkbenchNoticeOwner()).toBe(true);
    second();
    expect([service.isWorkbenchNoticeOwner(), service.canShellRaiseNotices()]).toEqual([false, true]);
    const again = service.registerNoticeForeground();
    window.location.hash = '#/reports';
    expect([service.isWorkbenchNoticeOwner(), service.canShellRaiseNotices()]).toEqual([false, true]);
    again();
  });
});
