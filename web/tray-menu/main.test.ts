import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PAGE_FUNCTIONS } from '../core/desktopPort/shellSeam';
import { FakeShell } from '../desktop/testing/fakeShell';
import { checked, feedback, popupBody, signedIn } from './testing/popupPage';
import { SAVING, SNAPSHOT_FAILED, type TraySnapshot } from './trayMenu';

// Each case loads the page's script anew, as the popup does.
async function loadPage(shell?: FakeShell) {
  window.__NIMBREL_INTERNALS__ = shell;
  vi.resetModules();
  await import('./main');
}

// The renderer by the name the shell calls it (shellSeam.json, which the shell's test reads too).
function shellRenderer(): ((snapshot: TraySnapshot) => void) | undefined {
  return Reflect.get(window, PAGE_FUNCTIONS.renderTrayState) as ((snapshot: TraySnapshot) => void) | undefined;
}

beforeEach(() => {
  document.body.innerHTML = popupBody;
});

afterEach(() => {
  delete window.__NIMBREL_INTERNALS__;
  delete window.renderTrayState;
});

describe('tray popup page script', () => {
  it('fetches a snapshot, renders what the shell pushes through its renderer and asks for nothing else', async () => {
    const shell = new FakeShell().answer('tray_menu_snapshot', () => signedIn({ status: 'away' }));
    await loadPage(shell);
    await vi.waitFor(() => expect(checked()).toEqual(['status-away']), { timeout: 5_000 });
    expect(shellRenderer()).toBeTypeOf('function');
    shellRenderer()?.(signedIn({ pending: true }));
    expect(checked()).toEqual(['status-busy']);
    expect(feedback()).toBe(SAVING);
    // The popup's window allows its two commands only: no listening, no other framework call.
    expect(shell.names()).toEqual(['tray_menu_snapshot']);
  });

  it('says so when it runs outside the shell', async () => {
    await loadPage();
    expect(shellRenderer()).toBeTypeOf('function');
    await vi.waitFor(() => expect(feedback()).toBe(SNAPSHOT_FAILED), { timeout: 5_000 });
  });
});
