import { describe, expect, it, vi } from 'vitest';
import { FakeShell } from './testing/fakeShell';
import { nimbrelApiFrom } from './nimbrel';
import { createOverlayIconSource, OVERLAY_ICON_FAILED } from './overlayIcon';
import type { DesktopPlatform } from '../core/desktopPort';
import { createUnreadBadge, normalizeUnreadCount } from './unreadBadge';

const BADGE_COMMANDS = ['set_overlay_icon', 'set_badge_count', 'set_badge_label', 'request_user_attention'].map(
  (name) => `plugin:window|${name}`,
);

function setup(platform: DesktopPlatform, window: { focused?: boolean; minimized?: boolean } = {}) {
  const shell = new FakeShell()
    .answer('plugin:window|is_focused', () => window.focused ?? false)
    .answer('plugin:window|is_minimized', () => window.minimized ?? false);
  const icons = vi.fn(async (count: number) => new Uint8Array([count]));
  const setBadge = createUnreadBadge(nimbrelApiFrom(shell).currentWindow, platform, icons);
  const badgeCalls = () =>
    shell.calls
      .filter((call) => BADGE_COMMANDS.includes(call.command))
      .map((call) => [call.command.replace('plugin:window|', ''), call.args.value]);
  return { shell, icons, setBadge, badgeCalls };
}

describe('unread count', () => {
  it.each([
    [3.9, 3],
    [-5, 0],
    ['abc', 0],
    [Infinity, 0],
    ['12', 12],
  ])('%j counts as %j', (raw, count) => {
    expect(normalizeUnreadCount(raw)).toBe(count);
  });
});

describe('unread badge on Linux', () => {
  it('sets the launcher count, asks for attention while unfocused, and clears both at 0', async () => {
    const { setBadge, badgeCalls } = setup('linux');
    await setBadge(2);
    await setBadge(2);
    await setBadge(1);
    await setBadge(0);
    expect(badgeCalls()).toEqual([
      ['set_badge_count', 2],
      ['request_user_attention', 'informational'],
      ['set_badge_count', 1],
      ['set_badge_count', null],
      ['request_user_attention', null],
    ]);
  });

  it.each([
    [{ focused: true, minimized: false }, false],
    [{ focused: true, minimized: true }, true],
    [{ focused: false, minimized: false }, true],
  ])('a growing count in window state %j asks for attention: %j', async (state, asks) => {
    const { setBadge, badgeCalls } = setup('linux', state);
    await setBadge(4);
    expect(badgeCalls().some(([name]) => name === 'request_user_attention')).toBe(asks);
  });

  it('tries a failed badge again with the same count', async () => {
    const { shell, setBadge, badgeCalls } = setup('linux', { focused: true });
    shell.answer('plugin:window|set_badge_count', () => {
      throw 'no session bus';
    });
    await expect(setBadge(3)).resolves.toBeUndefined();
    shell.answer('plugin:window|set_badge_count', () => null);
    await setBadge(3);
    await setBadge(3);
    expect(badgeCalls()).toEqual([
      ['set_badge_count', 3],
      ['set_badge_count', 3],
    ]);
  });

  it('keeps calls in order', async () => {
    const { setBadge, badgeCalls } = setup('linux', { focused: true });
    await Promise.all([setBadge(5), setBadge(0), setBadge(5)]);
    expect(badgeCalls().map(([, value]) => value)).toEqual([5, null, null, 5]);
  });
});

describe('unread badge on Windows', () => {
  it('sets the overlay icon of the count, and the first 0 after start removes it', async () => {
    const { setBadge, badgeCalls, icons } = setup('windows', { focused: true });
    await setBadge(0);
    await setBadge(150);
    expect(icons).toHaveBeenCalledWith(150);
    expect(badgeCalls()).toEqual([
      ['set_overlay_icon', null],
      ['request_user_attention', null],
      ['set_overlay_icon', [150]],
    ]);
  });

  it('rejects when the icon cannot be set and sends it again next time', async () => {
    const { shell, setBadge, badgeCalls } = setup('windows', { focused: true });
    shell.answer('plugin:window|set_overlay_icon', () => {
      throw 'overlay failed';
    });
    await expect(setBadge(2)).rejects.toBe('overlay failed');
    shell.answer('plugin:window|set_overlay_icon', () => null);
    await setBadge(2);
    expect(badgeCalls()).toEqual([
      ['set_overlay_icon', [2]],
      ['set_overlay_icon', [2]],
    ]);
  });

  it('goes on without an icon when there is nothing to draw on', async () => {
    const shell = new FakeShell().answer('plugin:window|is_focused', () => false);
    const setBadge = createUnreadBadge(
      nimbrelApiFrom(shell).currentWindow,
      'windows',
      createOverlayIconSource(() => null),
    );
    await setBadge(1);
    await setBadge(1);
    expect(shell.names().filter((name) => BADGE_COMMANDS.includes(name))).toEqual([
      'plugin:window|request_user_attention',
    ]);
  });
});

describe('unread badge on macOS', () => {
  it('sets the dock label and never asks for attention', async () => {
    const { setBadge, badgeCalls } = setup('macos');
    await setBadge(120);
    await setBadge(0);
    expect(badgeCalls()).toEqual([
      ['set_badge_label', '99+'],
      ['set_badge_label', null],
    ]);
  });
});

// jsdom's Blob has no arrayBuffer(); the engine's has.
const pngOf = (bytes: number[]) => ({ arrayBuffer: async () => new Uint8Array(bytes).buffer }) as Blob;

function fakeCanvas(png: Blob | null) {
  const drawn: Array<{ label: string; font: string }> = [];
  const context = {
    font: '',
    clearRect: vi.fn(),
    beginPath: vi.fn(),
    arc: vi.fn(),
    fill: vi.fn(),
    fillText(label: string) {
      drawn.push({ label, font: this.font });
    },
  };
  const canvas = {
    width: 0,
    height: 0,
    getContext: () => context,
    toBlob: (done: (blob: Blob | null) => void) => done(png),
  } as unknown as HTMLCanvasElement;
  return { canvas, drawn, context };
}

describe('overlay icon', () => {
  it('draws each label once, with the small font for three characters', async () => {
    const { canvas, drawn, context } = fakeCanvas(pngOf([1, 2, 3]));
    const icon = createOverlayIconSource(() => canvas);
    await expect(icon(120)).resolves.toEqual(new Uint8Array([1, 2, 3]));
    await icon(130);
    await icon(7);
    expect(drawn).toEqual([
      { label: '99+', font: '700 22px -apple-system, BlinkMacSystemFont, Segoe UI, sans-serif' },
      { label: '7', font: '700 30px -apple-system, BlinkMacSystemFont, Segoe UI, sans-serif' },
    ]);
    expect(context.arc).toHaveBeenCalledWith(32, 32, 30, 0, Math.PI * 2);
    expect(canvas.width).toBe(64);
  });

  it('fails when the encoder gives no image', async () => {
    const { canvas } = fakeCanvas(null);
    await expect(createOverlayIconSource(() => canvas)(3)).rejects.toThrow(OVERLAY_ICON_FAILED);
  });
});
