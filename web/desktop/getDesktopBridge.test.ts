import { afterEach, describe, expect, it, vi } from 'vitest';
import { FakeShell } from './testing/fakeShell';
import { detectDesktopPlatform, drawsOwnTitleBar } from './platform';
import { STARTUP_CLEAR_FAILED } from './startupClear';

const LINUX_AGENT = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 QtWebEngine/6.4.2 Chrome/102.0.5005.177';
const MAC_AGENT = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36';
const WINDOWS_AGENT = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36';

async function loadInShell(shell: FakeShell | undefined, userAgent = LINUX_AGENT) {
  vi.resetModules();
  window.__NIMBREL_INTERNALS__ = shell;
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(userAgent);
  return import('./getDesktopBridge');
}

afterEach(() => {
  delete window.__NIMBREL_INTERNALS__;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('platform', () => {
  it.each([
    [LINUX_AGENT, 'linux', true],
    [WINDOWS_AGENT, 'windows', true],
    [MAC_AGENT, 'macos', false],
    ['Darwin mac win', 'macos', false],
  ])('%s is %s; draws its own title bar: %j', (agent, platform, ownTitleBar) => {
    expect(detectDesktopPlatform(agent)).toBe(platform);
    expect(drawsOwnTitleBar(detectDesktopPlatform(agent))).toBe(ownTitleBar);
  });

  it('a browser draws no title bar', () => {
    expect(drawsOwnTitleBar('web')).toBe(false);
  });
});

describe('getDesktopBridge', () => {
  it('gives the browser variant outside the shell, the same promise every time', async () => {
    const { isDesktopShell, getDesktopBridge } = await loadInShell(undefined);
    expect(isDesktopShell).toBe(false);
    expect(getDesktopBridge()).toBe(getDesktopBridge());
    await expect(getDesktopBridge()).resolves.toMatchObject({ isDesktop: false, platform: 'web' });
  });

  it('clears earlier toasts before handing out the desktop variant', async () => {
    const shell = new FakeShell();
    const { isDesktopShell, getDesktopBridge } = await loadInShell(shell);
    expect(isDesktopShell).toBe(true);
    await expect(getDesktopBridge()).resolves.toMatchObject({ isDesktop: true, platform: 'linux' });
    expect(shell.names()).toEqual(['clear_message_notifications']);
  });

  it('tries the clearing twice 250 ms apart, logging each failure, and still resolves', async () => {
    vi.useFakeTimers();
    const shell = new FakeShell().answer('clear_message_notifications', () => {
      throw '';
    });
    const { getDesktopBridge } = await loadInShell(shell, WINDOWS_AGENT);
    let resolved = false;
    void getDesktopBridge().then(() => (resolved = true));
    await vi.advanceTimersByTimeAsync(249);
    expect(shell.commands('clear_message_notifications')).toHaveLength(1);
    expect(resolved).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await expect(getDesktopBridge()).resolves.toMatchObject({ isDesktop: true, platform: 'windows' });
    expect(shell.names()).toEqual([
      'clear_message_notifications',
      'log_diagnostic',
      'clear_message_notifications',
      'log_diagnostic',
    ]);
    expect(shell.commands('log_diagnostic').map((args) => args.payload)).toEqual([
      { event: STARTUP_CLEAR_FAILED, detail: { attempt: 1, error: 'unknown' } },
      { event: STARTUP_CLEAR_FAILED, detail: { attempt: 2, error: 'unknown' } },
    ]);
  });

  it('does not clear toasts on macOS', async () => {
    const shell = new FakeShell();
    const { getDesktopBridge } = await loadInShell(shell, MAC_AGENT);
    await expect(getDesktopBridge()).resolves.toMatchObject({ platform: 'macos' });
    expect(shell.calls).toEqual([]);
  });

  it('falls back to the browser variant when the page global is unusable', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { isDesktopShell, getDesktopBridge } = await loadInShell({ invoke: vi.fn() } as never);
    expect(isDesktopShell).toBe(true);
    await expect(getDesktopBridge()).resolves.toMatchObject({ isDesktop: false, platform: 'web' });
    expect(error).toHaveBeenCalledWith('[desktop] Nimbrel API 初始化失败', expect.any(Error));
  });
});
