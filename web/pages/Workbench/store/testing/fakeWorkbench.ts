import { vi } from 'vitest';
import { OndaroApiError } from '../../../../core/api/apiError';
import type { ApiResult } from '../../../../core/api/apiError';
import type { WorkbenchDeps } from '../storeTypes';
import { createWorkbenchStore } from '../workbenchStore';
import type { WorkbenchTab } from '../../model/conversationTypes';

export const AGENT = 'agent-7';
export const SCOPE = 'm-1:agent-7:abc';
/** 2026-03-05 10:00 in UTC+8. */
export const NOW = Date.parse('2026-03-05T02:00:00.000Z');

let minute = 0;
/** A server conversation record; later calls are newer unless given times. */
export function conversation(id: string, fields: Record<string, unknown> = {}) {
  minute += 1;
  const at = new Date(NOW - 3_600_000 + minute * 1000).toISOString();
  return {
    id,
    status: 'active',
    assignedAgentId: AGENT,
    visitorId: `v-${id}`,
    visitorName: `访客${id}`,
    startedAt: at,
    createdAt: at,
    updatedAt: at,
    unreadCount: 0,
    ...fields,
  };
}

interface Pending<T> {
  params: Record<string, unknown>;
  resolve(value: T): void;
  reject(error: unknown): void;
  signal?: AbortSignal;
}

/** A server that answers when the test says so. */
export function fakeServer() {
  const pages: Pending<ApiResult>[] = [];
  const singles: (Pending<ApiResult> & { id: string })[] = [];
  return {
    pages,
    singles,
    api: {
      listConversationPage: vi.fn(
        (params: Record<string, unknown>, options: { signal?: AbortSignal }) =>
          new Promise<ApiResult>((resolve, reject) => pages.push({ params, resolve, reject, signal: options.signal })),
      ),
      getConversation: vi.fn(
        (id: string, options: { signal?: AbortSignal }) =>
          new Promise<ApiResult>((resolve, reject) =>
            singles.push({ id, params: {}, resolve, reject, signal: options.signal }),
          ),
      ),
      listRatings: vi.fn(() => Promise.resolve({ ok: true, message: '', data: [] })),
      markConversationUnread: vi.fn(() =>
        Promise.resolve<ApiResult>({ ok: true, message: '会话已设为未读', data: {} }),
      ),
      saveVisitorName: vi.fn((_id: string, name: string) =>
        Promise.resolve<ApiResult>({ ok: true, message: '', data: { visitorDisplayName: name } }),
      ),
      getVisitorPresence: vi.fn((_visitorId: string) =>
        Promise.resolve<ApiResult>({ ok: true, message: '', data: {} }),
      ),
      saveVisitorFlag: vi.fn((visitorId: string, flagColor: string) =>
        Promise.resolve<ApiResult>({
          ok: true,
          message: '',
          data: { visitorId, flagColor, visitorFlagUpdatedAt: new Date().toISOString() },
        }),
      ),
    },
    /** Answers the oldest waiting page request. */
    answerPage(items: unknown[], total = items.length, offset = 0) {
      const next = pages.shift();
      if (!next) throw new Error('no page request waits');
      next.resolve({ ok: true, message: '', data: { items, total, offset, limit: 20 } });
    },
    answerSingle(record: unknown) {
      singles.shift()?.resolve({ ok: true, message: '', data: record });
    },
    failSingle(status: number) {
      singles.shift()?.reject(new OndaroApiError('gone', status));
    },
  };
}

export function fakeWorkbench(tab: WorkbenchTab = 'mine', extra: Partial<WorkbenchDeps> = {}) {
  const server = fakeServer();
  const handlers = new Map<string, ((value: unknown) => void)[]>();
  const frames: (() => void)[] = [];
  const notices = {
    mayRaise: () => true,
    notifyConversationEvent: vi.fn(),
    notifyIncomingMessage: vi.fn(),
    dismissConversationNotices: vi.fn(),
    /** Batches run so far, and how many run now (a notice's call can record it). */
    batches: 0,
    batchDepth: 0,
    batch<T>(run: () => T): T {
      notices.batches += 1;
      notices.batchDepth += 1;
      try {
        return run();
      } finally {
        notices.batchDepth -= 1;
      }
    },
  };
  let query = `?tab=${tab}`;
  const page = {
    isHidden: () => false,
    hasAttention: () => true,
    onWorkbenchRoute: () => true,
    replaceQuery: vi.fn((search: string) => {
      query = search;
    }),
    currentQuery: () => query,
    errorToast: vi.fn(),
    successToast: vi.fn(),
    warningToast: vi.fn(),
    warn: vi.fn(),
    focusWindow: vi.fn(),
  };
  const deps: WorkbenchDeps = {
    api: server.api as unknown as WorkbenchDeps['api'],
    socket: {
      on: <T>(type: string, handler: (value: T) => void) => {
        const list = handlers.get(type) ?? [];
        list.push(handler as (value: unknown) => void);
        handlers.set(type, list);
        return () =>
          handlers.set(
            type,
            (handlers.get(type) ?? []).filter((entry) => entry !== handler),
          );
      },
      joinConversation: vi.fn(),
    },
    clock: {
      now: () => Date.now(),
      setTimeout: (run, ms) => setTimeout(run, ms),
      clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
      setInterval: (run, ms) => setInterval(run, ms),
      clearInterval: (handle) => clearInterval(handle as ReturnType<typeof setInterval>),
      requestFrame: (run) => frames.push(run),
    },
    identity: { scope: () => SCOPE, token: () => 'token-1', agentId: () => AGENT },
    notices,
    page,
    messages: {
      loadMessagePage: vi.fn(() => Promise.resolve('loaded' as const)),
      abortForegroundLoads: vi.fn(),
      markMissedWhileOffline: vi.fn(),
      loadNewestAfterRunning: vi.fn(() => Promise.resolve('loaded' as const)),
    },
    ...extra,
  };
  const store = createWorkbenchStore(deps, tab);
  store.start();
  const publishes = { count: 0 };
  store.subscribe(() => (publishes.count += 1));
  return {
    store,
    server,
    deps,
    notices,
    page,
    publishes,
    /** The server sends a frame; it is applied at the next animation frame. */
    push(type: string, value: unknown) {
      for (const handler of handlers.get(type) ?? []) handler(value);
    },
    /** How many socket listeners the page holds. */
    listeners: () => [...handlers.values()].reduce((count, list) => count + list.length, 0),
    /** Runs the waiting animation frame. */
    frame() {
      for (const run of frames.splice(0)) run();
    },
    /** Runs animation frames until none waits (a burst may take several). */
    allFrames() {
      while (frames.length) for (const run of frames.splice(0)) run();
    },
    ids: (list: 'tabList' | 'cache' = 'tabList') => store.getSnapshot()[list].map((item) => item.id),
    get snapshot() {
      return store.getSnapshot();
    },
  };
}

/** Lets every settled promise continue. */
export const settle = () => vi.advanceTimersByTimeAsync(0);
