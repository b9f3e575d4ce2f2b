import { afterEach, describe, expect, it, vi } from 'vitest';
import { FakeShell } from './testing/fakeShell';

async function load(shell: FakeShell | undefined) {
  vi.resetModules();
  window.__NIMBREL_INTERNALS__ = shell;
  const { installDesktopLinkOpener } = await import('./linkOpener');
  const { openExternal } = await import('../core/text/openExternal');
  installDesktopLinkOpener();
  return openExternal;
}

afterEach(() => {
  delete window.__NIMBREL_INTERNALS__;
  vi.restoreAllMocks();
});

describe('installDesktopLinkOpener', () => {
  it('opens links through the shell inside the shell', async () => {
    const shell = new FakeShell();
    const browserOpen = vi.spyOn(window, 'open').mockReturnValue(null);
    const openExternal = await load(shell);
    await openExternal('https://example.com/help');
    expect(shell.calls).toEqual([{ command: 'plugin:shell|open', args: { path: 'https://example.com/help' } }]);
    expect(browserOpen).not.toHaveBeenCalled();
  });

  it('passes the shell refusal on', async () => {
    const shell = new FakeShell().answer('plugin:shell|open', () => {
      throw 'no program could open the address';
    });
    const openExternal = await load(shell);
    await expect(openExternal('https://example.com')).rejects.toBe('no program could open the address');
  });

  it('leaves links to the browser outside the shell', async () => {
    const browserOpen = vi.spyOn(window, 'open').mockReturnValue(null);
    const openExternal = await load(undefined);
    await openExternal('https://example.com/help');
    expect(browserOpen).toHaveBeenCalledWith('https://example.com/help', '_blank', 'noopener,noreferrer');
  });
});
