import { notification } from 'antd';
import { act } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type * as NoticesModule from './inAppNotices';

const desktopEnvironment = vi.hoisted(() => ({ inShell: false }));
vi.mock('../desktop', () => ({
  get isDesktopShell() {
    return desktopEnvironment.inShell;
  },
}));

type Notices = typeof NoticesModule;
let notices: Notices;

const shown = () => [...document.querySelectorAll('.ondaro-message-notice')];
const settle = () => act(() => vi.advanceTimersByTimeAsync(400));

// The widget is loaded once: its notices are closed after every test.
beforeAll(async () => {
  notices = await import('./inAppNotices');
});
beforeEach(() => {
  vi.useFakeTimers();
  desktopEnvironment.inShell = false;
});
afterEach(async () => {
  notices.closeAllInAppNotices();
  await settle();
  vi.useRealTimers();
});

describe('in-app notices', () => {
  it('refreshes a shown key in place and restarts its strip and its timer', async () => {
    act(() => void notices.showInAppNotice('收到新消息', '张三：你好', 'incoming-message-c-1'));
    await settle();
    const firstStrip = document.querySelector('.ondaro-message-notice-progressBar');
    await act(() => vi.advanceTimersByTimeAsync(4000));
    act(() => void notices.showInAppNotice('收到新消息', '张三：在吗', 'incoming-message-c-1'));
    await settle();
    expect(shown()).toHaveLength(1);
    expect(shown()[0]!.textContent).toContain('张三：在吗');
    expect(document.querySelector('.ondaro-message-notice-progressBar')).not.toBe(firstStrip);
    expect(
      document
        .querySelector<HTMLElement>('.ondaro-message-notice-progress')!
        .style.getPropertyValue('--ondaro-message-notice-duration'),
    ).toBe('5s');
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(shown()).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(1200));
    expect(shown()).toHaveLength(0);
  });

  it.each([
    ['the notice', '.ondaro-message-notice', 1],
    ['its close button', '.ant-notification-notice-close', 0],
    ['the end of its strip', '.ondaro-message-notice-progressBar', 0],
  ])('a click on %s closes it; the action runs %s times', async (_name, selector, runs) => {
    const onClick = vi.fn();
    act(
      () => void notices.showInAppNotice('有新访客进线咨询', '李四进入咨询，请及时回复。', 'newVisitor-c-2', onClick),
    );
    await settle();
    const target = document.querySelector(selector)!;
    const type = selector.endsWith('progressBar') ? 'animationend' : 'click';
    act(() => void target.dispatchEvent(new Event(type, { bubbles: true })));
    await settle();
    expect(onClick).toHaveBeenCalledTimes(runs);
    expect(shown()).toHaveLength(0);
  });

  it('shows nothing inside the shell and hands the action back', async () => {
    desktopEnvironment.inShell = true;
    const onClick = () => undefined;
    expect(notices.showInAppNotice('收到新消息', 'x', 'incoming-message-c-1', onClick)).toBe(onClick);
    await settle();
    expect(shown()).toHaveLength(0);
  });

  it('closes through the widget only a key it shows: every opened conversation closes its keys', async () => {
    const destroy = vi.spyOn(notification, 'destroy');
    notices.closeInAppNotice('incoming-message-c-3');
    expect(destroy).not.toHaveBeenCalled();
    act(() => void notices.showInAppNotice('收到新消息', '王五：你好', 'incoming-message-c-3'));
    await settle();
    act(() => notices.closeInAppNotice('incoming-message-c-3'));
    act(() => notices.closeInAppNotice('incoming-message-c-3'));
    await settle();
    expect(destroy).toHaveBeenCalledTimes(1);
    expect(shown()).toHaveLength(0);
    destroy.mockRestore();
  });
});
