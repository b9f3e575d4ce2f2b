import { execFileSync } from 'node:child_process';
import { waitFor, type DesktopApp } from './desktopApp';
import { geometry, isViewable, type Geometry } from './x11';

// The tray icon and the tray popup as the screen shows them (scripts/test-shell.sh runs a tray
// host, trayer, beside the window manager).

export const POPUP_URL = 'nimbrel://localhost/tray-menu.html';
export const TOOLTIP = 'Velmora客服 · ';

export function run(program: string, args: string[]): string {
  try {
    return execFileSync(program, args, { encoding: 'utf8', timeout: 10_000 }).trim();
  } catch {
    return '';
  }
}

export const hasTrayHost = () => run('xdotool', ['search', '--class', 'trayer']) !== '';

/** The tray icon's window carries the tooltip as its name. */
export function trayIcon(): { window: string; tooltip: string; at: Geometry } | undefined {
  const window = run('xdotool', ['search', '--name', `^${TOOLTIP}`]).split('\n')[0];
  if (!window) return undefined;
  return { window, tooltip: run('xdotool', ['getwindowname', window]), at: geometry(window) };
}

export function popupWindow(): string | undefined {
  return run('xdotool', ['search', '--name', '^Velmora客服状态$']).split('\n')[0] || undefined;
}

export function click(x: number, y: number, button: 1 | 3): void {
  run('xdotool', ['mousemove', String(Math.round(x)), String(Math.round(y)), 'click', String(button)]);
}

/** Clicks a popup button where the screen shows it. */
export async function clickInPopup(app: DesktopApp, window: string, selector: string): Promise<void> {
  const box = (await app.evaluateRaw(
    `(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`,
    POPUP_URL,
  )) as { x: number; y: number };
  const at = geometry(window);
  click(at.x + box.x, at.y + box.y, 1);
}

// The popup is made once the main page has loaded: its page may still be loading when first asked.
export const popupState = (app: DesktopApp) =>
  app.evaluateRaw(
    `({ checked: document.querySelector('[data-status][aria-checked="true"]')?.dataset.status,
        feedback: document.getElementById('feedback')?.textContent,
        enabled: [...document.querySelectorAll('button[data-action]')].filter((b) => !b.disabled).length })`,
    POPUP_URL,
  ) as Promise<{ checked: string; feedback: string; enabled: number }>;

/** Clicks the middle of the tray icon with this button. */
export function clickTrayIcon(icon: Geometry, button: 1 | 3): void {
  click(icon.x + icon.width / 2, icon.y + icon.height / 2, button);
}

/** A right click on the tray icon, and the popup's window once it shows. */
export async function openPopup(icon: Geometry): Promise<string> {
  clickTrayIcon(icon, 3);
  return waitFor(() => {
    const window = popupWindow();
    return window && isViewable(window) && window;
  }, 'the popup to show');
}

/**
 * The tray icon once its host has placed it (the same place in three looks in a row): a host
 * that just started still moves the icons it docks, and a click at the old place would miss.
 */
export async function placedTrayIcon(what: string): Promise<NonNullable<ReturnType<typeof trayIcon>>> {
  const seen: string[] = [];
  return waitFor(
    () => {
      const icon = trayIcon();
      seen.push(icon ? JSON.stringify(icon.at) : '');
      const last = seen.slice(-3);
      return icon && icon.at.width > 0 && last.length === 3 && last.every((at) => at === last[0]) && icon;
    },
    what,
    30_000,
  );
}
