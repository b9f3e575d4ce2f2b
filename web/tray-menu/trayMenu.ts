/**
 * The tray popup's page: renders the shell's tray snapshot, fetched or pushed through the page's
 * renderer, and turns clicks and keys into the two commands this window may call. It reads no
 * storage and opens no connection of its own.
 */
import { SHELL_COMMANDS } from '../core/desktopPort/shellSeam';
import { AgentStatusMeta, type AgentStatus } from '../core/tables/statusTables';
import type { NimbrelApi } from '../desktop/nimbrel';

export interface TraySnapshot {
  scope: string;
  status: string;
  loggedIn: boolean;
  mobilePushWithDesktop: boolean;
  pending: boolean;
  error?: string;
}

/** What the page needs of the shell's bridge: this window may call commands, nothing else. */
export type TrayBridge = Pick<NimbrelApi, 'invoke'>;

export const SNAPSHOT_FAILED = '暂时不可用，请使用原生托盘菜单';
export const ACTION_FAILED = '操作未完成，请重试或打开主窗口';
export const SAVING = '正在保存…';
const PENDING_POLL_MS = 1000;
const FOCUS_KEYS = ['ArrowDown', 'ArrowUp', 'Home', 'End', 'Tab'];

export interface TrayMenu {
  render(next: TraySnapshot): void;
  refresh(): Promise<void>;
  act(action: string): Promise<void>;
  /** Stops listening to the page. */
  dispose(): void;
}

/** Wires the page in `root` to the shell; the caller installs `render` as the shell's renderer. */
export function createTrayMenu(root: Document, bridge: TrayBridge): TrayMenu {
  let state: TraySnapshot = {
    scope: '',
    status: 'offline',
    loggedIn: false,
    mobilePushWithDesktop: false,
    pending: false,
  };
  let requesting = false;
  let pendingTimer: ReturnType<typeof setTimeout> | undefined;
  const listening = new AbortController();
  const { signal } = listening;

  const panel = root.querySelector<HTMLElement>('.tray-menu');
  const feedback = root.getElementById('feedback');
  const buttons = () => Array.from(root.querySelectorAll<HTMLButtonElement>('button[data-action]'));
  const statusButtons = () => Array.from(root.querySelectorAll<HTMLButtonElement>('button[data-status]'));
  const mobile = root.querySelector<HTMLButtonElement>('button[data-action="mobile-notify"]');
  const say = (text: string) => {
    if (feedback) feedback.textContent = text;
  };
  for (const button of statusButtons()) {
    const label = button.querySelector('.status-label');
    if (label) label.textContent = AgentStatusMeta[button.dataset.status as AgentStatus]?.text ?? '';
  }

  const render = (next: TraySnapshot) => {
    state = next;
    say(typeof next.error === 'string' && next.error !== '' ? next.error : next.pending ? SAVING : '');
    for (const button of statusButtons()) {
      const current = button.dataset.status === next.status;
      button.setAttribute('aria-checked', String(current));
      button.disabled = !next.loggedIn || next.pending || current;
    }
    if (mobile) {
      mobile.setAttribute('aria-checked', String(next.mobilePushWithDesktop));
      mobile.disabled = !next.loggedIn || next.pending;
    }
    clearTimeout(pendingTimer);
    // The refresh says its own failure.
    pendingTimer = next.pending ? setTimeout(() => void refresh(), PENDING_POLL_MS) : undefined;
  };

  // Neither the refresh nor an action rejects: each says its failure in the menu, so the menu's events drop them.
  const refresh = async () => {
    try {
      render((await bridge.invoke(SHELL_COMMANDS.trayMenuSnapshot)) as TraySnapshot);
    } catch {
      say(SNAPSHOT_FAILED);
    }
  };

  const act = async (action: string) => {
    if (requesting && action !== 'hide') return;
    requesting = true;
    try {
      const enabled = action === 'mobile-notify' ? !state.mobilePushWithDesktop : null;
      await bridge.invoke(SHELL_COMMANDS.trayMenuAction, { scope: state.scope, action, enabled });
      if (action !== 'hide' && action !== 'quit' && action !== 'show') await refresh();
    } catch {
      say(ACTION_FAILED);
    } finally {
      requesting = false;
    }
  };

  const moveFocus = (event: KeyboardEvent) => {
    const enabled = buttons().filter((button) => !button.disabled);
    if (enabled.length === 0) return;
    const backward = event.key === 'ArrowUp' || (event.key === 'Tab' && event.shiftKey);
    const index = enabled.indexOf(root.activeElement as HTMLButtonElement);
    let target: number;
    if (event.key === 'Home') target = 0;
    else if (event.key === 'End') target = enabled.length - 1;
    else if (index < 0) target = backward ? enabled.length - 1 : 0;
    else target = (index + (backward ? -1 : 1) + enabled.length) % enabled.length;
    enabled[target]?.focus();
  };

  root.addEventListener(
    'click',
    (event) => {
      const button = event.target instanceof Element ? event.target.closest('button[data-action]') : null;
      // The action says its own failure.
      if (button instanceof HTMLButtonElement && !button.disabled) void act(button.dataset.action ?? '');
    },
    { signal },
  );
  root.addEventListener('contextmenu', (event) => event.preventDefault(), { signal });
  root.addEventListener(
    'keydown',
    (event) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        // The action says its own failure.
        void act('hide');
      } else if (FOCUS_KEYS.includes(event.key)) {
        event.preventDefault();
        moveFocus(event);
      }
    },
    { signal },
  );
  root.addEventListener(
    'pointerdown',
    (event) => {
      // The action says its own failure.
      if (event.target === root.body) void act('hide');
    },
    { signal },
  );
  root.defaultView?.addEventListener(
    'focus',
    () => {
      // The refresh says its own failure.
      void refresh();
      panel?.focus({ preventScroll: true });
    },
    { signal },
  );

  const dispose = () => {
    listening.abort();
    clearTimeout(pendingTimer);
  };
  return { render, refresh, act, dispose };
}
