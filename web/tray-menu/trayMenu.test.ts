import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { checked, feedback, popupBody, signedIn } from './testing/popupPage';
import { ACTION_FAILED, SAVING, SNAPSHOT_FAILED, createTrayMenu, type TrayMenu } from './trayMenu';

const menus: TrayMenu[] = [];

function setUp(answers: Record<string, (args?: Record<string, unknown>) => Promise<unknown>> = {}) {
  const invoke = vi.fn((command: string, args?: Record<string, unknown>) =>
    (answers[command] ?? (() => Promise.resolve(null)))(args),
  );
  const menu = createTrayMenu(document, { invoke });
  menus.push(menu);
  return { menu, invoke };
}

const button = (action: string) => document.querySelector<HTMLButtonElement>(`button[data-action="${action}"]`)!;
const enabledActions = () =>
  Array.from(document.querySelectorAll<HTMLButtonElement>('button[data-action]'))
    .filter((candidate) => !candidate.disabled)
    .map((candidate) => candidate.dataset.action);
const press = (key: string, shiftKey = false) =>
  document.dispatchEvent(new KeyboardEvent('keydown', { key, shiftKey, bubbles: true, cancelable: true }));

beforeEach(() => {
  document.body.innerHTML = popupBody;
});

afterEach(() => {
  for (const menu of menus.splice(0)) menu.dispose();
  vi.useRealTimers();
});

describe('tray popup page labels', () => {
  it('labels the status choices from the status table', () => {
    setUp();
    const labels = Array.from(document.querySelectorAll('[data-status] .status-label'), (label) => label.textContent);
    expect(labels).toEqual(['在线', '忙碌', '离开', '离线']);
  });
});

describe('tray popup page', () => {
  it('starts with quit as the only choice, and Escape still hides', async () => {
    const { invoke } = setUp();
    expect(enabledActions()).toEqual(['quit']);
    expect(checked()).toEqual(['status-offline']);
    press('Escape');
    await vi.waitFor(() =>
      expect(invoke).toHaveBeenCalledWith('tray_menu_action', { scope: '', action: 'hide', enabled: null }),
    );
  });

  it.each([
    [
      'signed out',
      { loggedIn: false, status: 'offline', mobilePushWithDesktop: true },
      ['quit'],
      ['status-offline', 'mobile-notify'],
      '',
    ],
    [
      'signed in as busy',
      {},
      ['status-online', 'status-away', 'status-offline', 'mobile-notify', 'quit'],
      ['status-busy'],
      '',
    ],
    ['pending', { pending: true }, ['quit'], ['status-busy'], SAVING],
    [
      'failed while pending',
      { pending: true, error: '设置失败，请重试' },
      ['quit'],
      ['status-busy'],
      '设置失败，请重试',
    ],
    [
      'expired',
      { error: '请求暂未完成，请回主窗口确认后重试' },
      ['status-online', 'status-away', 'status-offline', 'mobile-notify', 'quit'],
      ['status-busy'],
      '请求暂未完成，请回主窗口确认后重试',
    ],
  ])('renders a snapshot %s', (_case, overrides, enabled, marked, line) => {
    const { menu } = setUp();
    menu.render(signedIn(overrides));
    expect(enabledActions()).toEqual(enabled);
    expect(checked()).toEqual(marked);
    expect(feedback()).toBe(line);
  });

  it('polls once a second while a request is pending, until it ends', async () => {
    vi.useFakeTimers();
    const snapshots = [signedIn({ pending: true }), signedIn({ status: 'away' })];
    const { menu, invoke } = setUp({ tray_menu_snapshot: () => Promise.resolve(snapshots.shift()) });
    menu.render(signedIn({ pending: true }));
    await vi.advanceTimersByTimeAsync(1000);
    await vi.advanceTimersByTimeAsync(1000);
    await vi.advanceTimersByTimeAsync(5000);
    expect(invoke.mock.calls.filter(([command]) => command === 'tray_menu_snapshot')).toHaveLength(2);
    expect(checked()).toEqual(['status-away']);
  });

  it('sends one action at a time, then shows the fresh snapshot', async () => {
    let answer: (value: unknown) => void = () => undefined;
    const { menu, invoke } = setUp({
      tray_menu_action: () => new Promise((resolve) => (answer = resolve)),
      tray_menu_snapshot: () => Promise.resolve(signedIn({ pending: true })),
    });
    menu.render(signedIn({ mobilePushWithDesktop: true }));
    button('status-away').click();
    button('status-online').click();
    button('mobile-notify').click();
    expect(invoke.mock.calls).toEqual([['tray_menu_action', { scope: 'S', action: 'status-away', enabled: null }]]);
    answer(null);
    await vi.waitFor(() => expect(feedback()).toBe(SAVING));
    expect(enabledActions()).toEqual(['quit']);
  });

  it('asks for the opposite of the shown mobile-notify value', async () => {
    const { menu, invoke } = setUp();
    menu.render(signedIn({ mobilePushWithDesktop: true }));
    button('mobile-notify').click();
    await vi.waitFor(() =>
      expect(invoke).toHaveBeenCalledWith('tray_menu_action', { scope: 'S', action: 'mobile-notify', enabled: false }),
    );
  });

  it.each([
    ['a refused action', 'tray_menu_action', ACTION_FAILED],
    ['a refused snapshot', 'tray_menu_snapshot', SNAPSHOT_FAILED],
  ])('shows its own text for %s', async (_case, failing, text) => {
    const { menu } = setUp({ [failing]: () => Promise.reject(new Error('登录状态已变化或设置正在保存，请稍候重试')) });
    menu.render(signedIn());
    if (failing === 'tray_menu_action') button('status-away').click();
    else void menu.refresh();
    await vi.waitFor(() => expect(feedback()).toBe(text));
    expect(checked()).toEqual(['status-busy']);
  });

  it('hides on a press beside the panel, and neither hide nor quit asks for a snapshot', async () => {
    const { invoke } = setUp();
    document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }));
    await vi.waitFor(() => expect(invoke).toHaveBeenCalledTimes(1));
    button('quit').click();
    await vi.waitFor(() => expect(invoke).toHaveBeenCalledTimes(2));
    await Promise.resolve();
    expect(invoke.mock.calls.map(([command, args]) => `${command} ${String(args?.action)}`)).toEqual([
      'tray_menu_action hide',
      'tray_menu_action quit',
    ]);
  });
});

describe('tray popup page focus', () => {
  it.each([
    ['ArrowDown', false, 'quit', 'status-online'],
    ['ArrowUp', false, 'status-online', 'quit'],
    ['Tab', true, 'status-online', 'quit'],
    ['Tab', false, 'status-away', 'status-offline'],
    ['Home', false, 'quit', 'status-online'],
    ['End', false, 'status-online', 'quit'],
    ['ArrowDown', false, null, 'status-online'],
    ['ArrowUp', false, null, 'quit'],
  ])('moves the focus with %s (shift %s) from %s to %s', (key, shift, from, to) => {
    const { menu } = setUp();
    menu.render(signedIn());
    if (from) button(from).focus();
    press(key, shift);
    expect((document.activeElement as HTMLElement).dataset.action).toBe(to);
  });

  it('moves every key to quit when nothing else can be chosen', () => {
    setUp();
    for (const key of ['ArrowDown', 'ArrowUp', 'Home', 'End', 'Tab']) {
      button('status-online').blur();
      press(key);
      expect((document.activeElement as HTMLElement).dataset.action).toBe('quit');
    }
  });
});
