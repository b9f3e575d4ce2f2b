/** The program's X11 window, seen and driven through the window manager (openbox). */
import { execFileSync } from 'node:child_process';

export interface Geometry {
  x: number;
  y: number;
  width: number;
  height: number;
}

function run(program: string, args: string[]): string {
  return execFileSync(program, args, { encoding: 'utf8', timeout: 10_000 }).trim();
}

/** The window manager's list of the windows it manages: none until it manages the first. */
function clientList(): string[] {
  try {
    return run('wmctrl', ['-lp']).split('\n');
  } catch (error) {
    if (String((error as { stderr?: unknown }).stderr).includes('Cannot get client list')) return [];
    throw error;
  }
}

/** The program's top-level window that the window manager manages, if it is mapped. */
export function managedWindow(pid: number): string | undefined {
  const lines = clientList();
  const line = lines.find((entry) => entry.split(/\s+/)[2] === String(pid));
  return line?.split(/\s+/)[0];
}

export function isViewable(windowId: string): boolean {
  try {
    return /Map State: IsViewable/.test(run('xwininfo', ['-id', windowId]));
  } catch {
    // xwininfo walks up to the window manager's frame, which goes as the window is unmapped.
    return false;
  }
}

export function geometry(windowId: string): Geometry {
  const info = run('xwininfo', ['-id', windowId]);
  const read = (label: string) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)?.[1]);
  return {
    x: read('Absolute upper-left X'),
    y: read('Absolute upper-left Y'),
    width: read('Width'),
    height: read('Height'),
  };
}

/** A polite close request through the window manager (the window's close event). */
export function requestClose(windowId: string): void {
  run('wmctrl', ['-ic', windowId]);
}

export function moveResize(windowId: string, target: Geometry): void {
  run('wmctrl', ['-ir', windowId, '-e', `0,${target.x},${target.y},${target.width},${target.height}`]);
}

/**
 * Presses the primary button at one point, moves to another in steps and releases it, with a
 * pause (seconds) between the steps: a drag that the window manager takes over needs a hand's
 * pace.
 */
export function drag(from: { x: number; y: number }, to: { x: number; y: number }, pause = 0.03): void {
  const steps = 5;
  const actions = ['mousemove', String(from.x), String(from.y), 'mousedown', '1'];
  for (let step = 1; step <= steps; step++) {
    const x = Math.round(from.x + ((to.x - from.x) * step) / steps);
    const y = Math.round(from.y + ((to.y - from.y) * step) / steps);
    actions.push('sleep', String(pause), 'mousemove', String(x), String(y));
  }
  actions.push('sleep', String(pause), 'mouseup', '1');
  run('xdotool', actions);
}

/** The window manager's state atoms of the window, without the "_NET_WM_STATE_" prefix. */
export function wmState(windowId: string): string[] {
  const line = run('xprop', ['-id', windowId, '_NET_WM_STATE']);
  return [...line.matchAll(/_NET_WM_STATE_(\w+)/g)].map((match) => match[1] ?? '');
}

/** Activates the window through the window manager (as a click on its taskbar entry would). */
export function activate(windowId: string): void {
  run('wmctrl', ['-ia', windowId]);
}

/** Whether the window has the focus (window ids as wmctrl gives them, in hexadecimal). */
export function isActive(windowId: string): boolean {
  try {
    return Number(run('xdotool', ['getactivewindow'])) === Number.parseInt(windowId, 16);
  } catch {
    return false; // no window has the focus
  }
}

/** Presses and releases the primary button twice at one point. */
export function doubleClick(at: { x: number; y: number }): void {
  run('xdotool', ['mousemove', String(at.x), String(at.y), 'click', '--repeat', '2', '--delay', '80', '1']);
}

/** The text on the clipboard, while its owner lives. */
export function clipboardText(): string {
  return run('xclip', ['-selection', 'clipboard', '-o']);
}

/** The clipboard's content of one type (such as "image/png"), while its owner lives. */
export function clipboardContent(type: string): Buffer {
  return execFileSync('xclip', ['-selection', 'clipboard', '-t', type, '-o'], { timeout: 10_000 });
}

/**
 * A managed window whose title is exactly this text; with `owner`, one of that process's other
 * than its window `except`.
 */
export function windowTitled(title: string, owner?: { pid: number; except: string }): string | undefined {
  const line = clientList()
    .map((entry) => entry.split(/\s+/))
    .find(
      ([id, , pid, , ...rest]) =>
        rest.join(' ') === title && (!owner || (pid === String(owner.pid) && id !== owner.except)),
    );
  return line?.[0];
}

/** Types one key (or a chord such as "ctrl+a") into the window that has the focus. */
export function pressKey(key: string): void {
  run('xdotool', ['key', key]);
}
