/**
 * The one module that speaks to the desktop shell's page global. Everything else in the web
 * client goes through the facade built on top of it.
 *
 * The contract with the shell:
 * - `window.__NIMBREL_INTERNALS__` exists from document creation inside the shell's own pages;
 *   its presence is how the page knows it runs in the shell.
 * - `invoke(command, args)` resolves with the JSON answer or rejects with the error text. Shell
 *   commands go by their names ("notify"); framework operations as "plugin:<area>|<operation>".
 * - `transformCallback(callback)` registers a page callback and answers its numeric id;
 *   `unregisterCallback(id)` forgets it. "plugin:event|listen" {event, handler: id} answers an
 *   event id; the shell then calls the callback with {event, id, payload} for every event of
 *   that name sent to this window; "plugin:event|unlisten" {event, eventId} ends it.
 * - Window operations act on the window whose page calls them; the shell knows it from the web
 *   view, so no label is sent.
 */

import { SHELL_EVENTS } from '../core/desktopPort/shellSeam';

export type Unlisten = () => void;

interface EventMessage {
  event?: unknown;
  id?: unknown;
  payload?: unknown;
}

export interface NimbrelInternals {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  transformCallback(callback: (message: EventMessage) => void): number;
  unregisterCallback?(id: number): void;
  /** Which window the page belongs to, as the shell knows it. */
  metadata: { currentWindow: { label: string } };
}

declare global {
  interface Window {
    __NIMBREL_INTERNALS__?: NimbrelInternals;
  }
}

export type AttentionKind = 'informational';

/** Operations on the calling window. */
export interface NimbrelWindow {
  minimize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  close(): Promise<void>;
  isMaximized(): Promise<boolean>;
  isAlwaysOnTop(): Promise<boolean>;
  isFocused(): Promise<boolean>;
  isMinimized(): Promise<boolean>;
  isVisible(): Promise<boolean>;
  setAlwaysOnTop(on: boolean): Promise<void>;
  startDragging(): Promise<void>;
  /** PNG bytes, or null to remove the overlay. */
  setOverlayIcon(png: Uint8Array | null): Promise<void>;
  /** null cancels a pending request. */
  requestUserAttention(kind: AttentionKind | null): Promise<void>;
  setBadgeLabel(label: string | null): Promise<void>;
  setBadgeCount(count: number | null): Promise<void>;
  onResized(handler: () => void): Promise<Unlisten>;
  onCloseRequested(handler: () => void): Promise<Unlisten>;
}

export interface NimbrelApi {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten>;
  currentWindow: NimbrelWindow;
}

/** True when the shell's page global is present. */
export function hasNimbrelInternals(): boolean {
  return typeof window !== 'undefined' && window.__NIMBREL_INTERNALS__ != null;
}

/** The framework's page API; throws when the page global is missing or incomplete. */
export function loadNimbrelApi(): NimbrelApi {
  return nimbrelApiFrom(typeof window === 'undefined' ? undefined : window.__NIMBREL_INTERNALS__);
}

export function nimbrelApiFrom(internals: NimbrelInternals | undefined): NimbrelApi {
  if (typeof internals?.invoke !== 'function' || typeof internals.transformCallback !== 'function') {
    throw new Error('__NIMBREL_INTERNALS__ is not available');
  }
  const invoke = (command: string, args?: Record<string, unknown>) => internals.invoke(command, args ?? {});
  const listen = (event: string, handler: (payload: unknown) => void) => listenWith(internals, event, handler);
  return { invoke, listen, currentWindow: windowApi(invoke, listen) };
}

async function listenWith(
  internals: NimbrelInternals,
  event: string,
  handler: (payload: unknown) => void,
): Promise<Unlisten> {
  const handlerId = internals.transformCallback((message) => handler(message?.payload));
  let eventId: unknown;
  try {
    eventId = await internals.invoke('plugin:event|listen', { event, handler: handlerId });
  } catch (error) {
    internals.unregisterCallback?.(handlerId);
    throw error;
  }
  let listening = true;
  return () => {
    if (!listening) return;
    listening = false;
    internals.unregisterCallback?.(handlerId);
    internals.invoke('plugin:event|unlisten', { event, eventId }).catch(() => undefined);
  };
}

type Invoke = NimbrelApi['invoke'];

function windowApi(invoke: Invoke, listen: NimbrelApi['listen']): NimbrelWindow {
  const act = async (operation: string, args?: Record<string, unknown>) => {
    await invoke(`plugin:window|${operation}`, args);
  };
  const read = async (operation: string) => (await invoke(`plugin:window|${operation}`)) === true;
  return {
    minimize: () => act('minimize'),
    toggleMaximize: () => act('toggle_maximize'),
    close: () => act('close'),
    isMaximized: () => read('is_maximized'),
    isAlwaysOnTop: () => read('is_always_on_top'),
    isFocused: () => read('is_focused'),
    isMinimized: () => read('is_minimized'),
    isVisible: () => read('is_visible'),
    setAlwaysOnTop: (on) => act('set_always_on_top', { value: on }),
    startDragging: () => act('start_dragging'),
    setOverlayIcon: (png) => act('set_overlay_icon', { value: png ? Array.from(png) : null }),
    requestUserAttention: (kind) => act('request_user_attention', { value: kind }),
    setBadgeLabel: (label) => act('set_badge_label', { value: label }),
    setBadgeCount: (count) => act('set_badge_count', { value: count }),
    onResized: (handler) => listen(SHELL_EVENTS.windowResized, () => handler()),
    onCloseRequested: (handler) => listen(SHELL_EVENTS.windowCloseRequested, () => handler()),
  };
}

/**
 * A page callback that the shell may call any number of times (the updater's download progress);
 * release() forgets it. Throws when the page global is missing.
 */
export function registerPageCallback(handler: (payload: unknown) => void): { id: number; release: () => void } {
  const internals = typeof window === 'undefined' ? undefined : window.__NIMBREL_INTERNALS__;
  if (typeof internals?.transformCallback !== 'function') throw new Error('__NIMBREL_INTERNALS__ is not available');
  const id = internals.transformCallback((payload) => handler(payload));
  return { id, release: () => internals.unregisterCallback?.(id) };
}

/** Opens an http(s) address with the system's handler. */
export async function openWithSystem(api: Pick<NimbrelApi, 'invoke'>, url: string): Promise<void> {
  await api.invoke('plugin:shell|open', { path: url });
}
