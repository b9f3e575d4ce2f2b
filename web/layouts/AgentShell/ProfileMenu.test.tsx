import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderInto, type Rendered } from '../../core/widgets/testing/renderInto';
import { ProfileMenu, type ProfileMenuProps } from './ProfileMenu';

let rendered: Rendered | undefined;

afterEach(() => {
  rendered?.unmount();
  rendered = undefined;
  document.body.innerHTML = '';
});

function show(props: Partial<ProfileMenuProps> = {}) {
  const handlers = { onChange: vi.fn(), onLogout: vi.fn(), onMobilePushChange: vi.fn() };
  const all: ProfileMenuProps = { name: '林晓', status: 'online', ...handlers, ...props };
  rendered = renderInto(<ProfileMenu {...all} />);
  return {
    ...handlers,
    ...all,
    rerender: (next: Partial<ProfileMenuProps>) => rendered!.rerender(<ProfileMenu {...all} {...next} />),
  };
}

const trigger = () => rendered!.container.querySelector<HTMLButtonElement>('.profileTrigger')!;
const click = (element: Element) =>
  act(() => {
    element.dispatchEvent(new MouseEvent('click', { bubbles: true }));
  });
// The head shows the current status's text too: statuses are found by their own label.
const item = (text: string) =>
  Array.from(document.querySelectorAll('.ant-dropdown-menu-item:not(.profileMenuInfo)')).find((entry) =>
    entry.textContent?.includes(text),
  )!;
const menuOpen = () => document.querySelector('.ant-dropdown:not(.ant-dropdown-hidden)') !== null;

describe('ProfileMenu', () => {
  it('names a blank agent 客服 in the rail trigger and the head', () => {
    show({ name: '   ', variant: 'rail' });
    expect(trigger().getAttribute('aria-label')).toBe('客服账号：客服');
    click(trigger());
    expect(document.querySelector('.profileMenuName')!.textContent).toBe('客服');
  });

  it('asks for another status and closes; the current one only closes', () => {
    const { onChange } = show();
    click(trigger());
    click(item('在线'));
    expect(onChange).not.toHaveBeenCalled();
    expect(menuOpen()).toBe(false);
    click(trigger());
    click(item('忙碌'));
    expect(onChange).toHaveBeenCalledWith('busy');
    expect(menuOpen()).toBe(false);
  });

  it('does not open while a status change runs, and ignores item clicks of an open menu', () => {
    const { onChange, onLogout, rerender } = show({ loading: true });
    expect(trigger().disabled).toBe(true);
    click(trigger());
    expect(menuOpen()).toBe(false);
    rerender({ loading: false });
    click(trigger());
    rerender({ loading: true });
    expect(trigger().disabled).toBe(false);
    click(item('离开'));
    click(item('退出登录'));
    expect(onChange).not.toHaveBeenCalled();
    expect(onLogout).not.toHaveBeenCalled();
    expect(menuOpen()).toBe(true);
  });

  it('toggles mobile notifications and stays open; nothing while saving', () => {
    const { onMobilePushChange, rerender } = show({ mobilePushWithDesktop: false });
    click(trigger());
    click(item('手机通知'));
    expect(onMobilePushChange).toHaveBeenCalledWith(true);
    expect(menuOpen()).toBe(true);
    rerender({ mobilePushSaving: true });
    click(item('手机通知'));
    expect(onMobilePushChange).toHaveBeenCalledOnce();
  });

  it('disables mobile notifications without a handler', () => {
    show({ onMobilePushChange: undefined });
    click(trigger());
    expect(item('手机通知').getAttribute('aria-disabled')).toBe('true');
  });

  it('closes before asking to sign out', () => {
    const { onLogout } = show();
    click(trigger());
    click(item('退出登录'));
    expect(onLogout).toHaveBeenCalledOnce();
    expect(menuOpen()).toBe(false);
  });

  it.each([
    ['topbar', true],
    ['rail', false],
  ] as const)('shows the phone of a mobile agent in the %s trigger: %s', (variant, shown) => {
    show({ device: 'mobile', variant });
    expect(trigger().querySelector('.profileTopbarDevice') !== null).toBe(shown);
  });

  it('shows the version', () => {
    show();
    click(trigger());
    expect(document.querySelector('.profileMenuVersion')!.textContent).toBe('当前版本v0.1.47');
  });
});
