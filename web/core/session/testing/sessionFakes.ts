import { vi } from 'vitest';
import type { AgentProfile } from '../../api/agentProfile';
import type { ApiResult } from '../../api/apiError';
import { saveSession } from '../localSession';
import type { TrayStatusChangeRequest } from '../../desktopPort';
import { createSessionStore, type SessionStore } from '../sessionStore';
import type { SessionApi, SessionBridge, SessionSocket } from '../sessionTypes';

export const ok = <T>(data?: T): ApiResult<T> => ({ ok: true, message: '操作成功', data });

/** A promise the test settles by hand: the slow server reply. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export function fakeApi() {
  return {
    login: vi.fn(),
    smsLogin: vi.fn(),
    exchangeSsoTicket: vi.fn(),
    getCurrentAgentIdentity: vi.fn(() => new Promise(() => undefined)),
    getWorkbenchBootstrap: vi.fn(() => new Promise(() => undefined)),
    updateAgentStatus: vi.fn(),
    saveMobilePushWithDesktop: vi.fn(),
  };
}

/** The socket as the session sees it; `emit` plays a server frame. */
export function fakeSocket() {
  const handlers = new Map<string, Set<(value: unknown) => void>>();
  const disconnect = vi.fn<(reason?: string) => void>();
  return {
    connect: vi.fn(),
    disconnect,
    on: (type: string, handler: (value: never) => void) => {
      const set = handlers.get(type) ?? new Set();
      set.add(handler as (value: unknown) => void);
      handlers.set(type, set);
      return () => set.delete(handler as (value: unknown) => void);
    },
    emit(type: string, value: unknown) {
      for (const handler of [...(handlers.get(type) ?? [])]) handler(value);
    },
    reasons: () => disconnect.mock.calls.map(([reason]) => reason),
  };
}

export function fakeBridge(isDesktop = true) {
  let trayHandler: ((request: TrayStatusChangeRequest) => void) | undefined;
  let closeHandler: (() => void) | undefined;
  return {
    isDesktop,
    reportStatus: vi.fn(() => Promise.resolve()),
    completeTrayAction: vi.fn(() => Promise.resolve()),
    discardPendingNotificationOpen: vi.fn(() => Promise.resolve()),
    onCloseRequested: vi.fn((callback: () => void) => {
      closeHandler = callback;
      return Promise.resolve(() => {
        closeHandler = undefined;
      });
    }),
    onTrayStatusChange: vi.fn((callback: (request: TrayStatusChangeRequest) => void) => {
      trayHandler = callback;
      return Promise.resolve(() => {
        trayHandler = undefined;
      });
    }),
    requestFromTray: (request: TrayStatusChangeRequest) => trayHandler?.(request),
    requestClose: () => closeHandler?.(),
  };
}

export const agentProfile = (extra: Partial<AgentProfile> = {}): AgentProfile => ({
  id: 'a-1',
  merchantId: 'm-1',
  name: '林晓',
  account: 'lin',
  avatar: 'https://api.example.cn/a.png',
  role: '客服',
  status: 'online',
  device: 'desktop',
  sessionId: 's-1',
  realtimeDisabled: false,
  isOwner: false,
  mobilePushWithDesktop: false,
  ...extra,
});

export function storeSession(token = 'tok-1', extra: Partial<AgentProfile> = {}): AgentProfile {
  const profile = agentProfile(extra);
  saveSession(token, profile);
  return profile;
}

/** A session store over fakes; every store made here is disposed by `disposeStores`. */
export type FakeApi = ReturnType<typeof fakeApi>;

/** `api` lets a test script the replies that the store asks for while it is created. */
export function sessionHarness(options: { desktop?: boolean; api?: FakeApi } = {}) {
  const api = options.api ?? fakeApi();
  const socket = fakeSocket();
  const bridge = fakeBridge(options.desktop ?? true);
  const showSignedOutModal = vi.fn<(message: string) => void>();
  const logDiagnostic = vi.fn<(event: string, detail?: Record<string, unknown>) => void>();
  const store = createSessionStore({
    api: api as unknown as SessionApi,
    socket: socket as unknown as SessionSocket,
    getBridge: () => Promise.resolve(bridge as SessionBridge),
    showSignedOutModal,
    logDiagnostic,
  });
  created.push(store);
  return { api, socket, bridge, store, showSignedOutModal, logDiagnostic, state: () => store.getSnapshot() };
}

const created: SessionStore[] = [];

export function disposeStores(): void {
  for (const store of created.splice(0)) store.dispose();
}

/** Lets resolved promises run their continuations, with real or fake timers. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 20; i += 1) await Promise.resolve();
}

/** Sets what the page's visibility reads and raises the change, as a tab switch would. */
export function setVisibility(state: 'visible' | 'hidden'): void {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
  document.dispatchEvent(new Event('visibilitychange'));
}
