// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { OndaroApiError as ApiError } from '../../../core/api/apiError';
import type { ChatMessage } from '../model/messageTypes';
import { normalizeMessage } from '../model/normalizeMessage';
import { buildMessageRows } from './messageRows';
import { createMessageStore, MESSAGE_PAGE_SIZE, type MessageStoreDeps } from './messageStore';

const record = (index: number) => ({
  id: `m-${index}`,
  conversationId: 'c-1',
  senderType: index % 2 ? 'visitor' : 'agent',
  messageType: 'text',
  content: `消息 ${index}`,
  sentAt: new Date(Date.UTC(2026, 2, 5, 1, 0, index)).toISOString(),
});

/** A server of `total` messages, newest first, and a held list as the workbench store keeps it. */
function setup(total: number) {
  const held = new Map<string, readonly ChatMessage[]>();
  let scope = 's-1';
  const calls: { offset: number }[] = [];
  const server = Array.from({ length: total }, (_, index) => record(index)).reverse();
  const deps: MessageStoreDeps = {
    listMessages: vi.fn(async (_id, params) => {
      const offset = Number(params.offset);
      calls.push({ offset });
      return { ok: true, message: '', data: server.slice(offset, offset + Number(params.limit)) };
    }),
    held: {
      read: (id) => held.get(id),
      write: (id, update) => held.set(id, update(held.get(id) ?? [])),
    },
    scope: () => scope,
    token: () => 't',
    selectedId: () => 'c-1',
    onMissing: vi.fn(),
    warn: vi.fn(),
  };
  const store = createMessageStore(deps);
  const ids = () => (held.get('c-1') ?? []).map((message) => message.id);
  return { store, deps, held, calls, ids, server, setScope: (next: string) => (scope = next) };
}

describe('message store', () => {
  it('loads the newest page oldest first and older pages at the count of server messages', async () => {
    const { store, calls, ids } = setup(45);
    expect(await store.loadMessagePage('c-1', 0, { silent: false })).toBe('loaded');
    expect(ids()).toHaveLength(MESSAGE_PAGE_SIZE);
    expect(ids().at(-1)).toBe('m-44');
    // Local rows never move the offset of the next older page.
    store.insertLocalEcho('c-1', {
      id: 'local-1',
      clientMessageId: 'send-1',
      from: 'agent',
      content: '回复',
      welcomeFormatting: false,
      time: '09:00',
      type: 'text',
      timestamp: '2026-03-05T02:00:00Z',
    });
    store.appendLocalSystemMessage('c-1', '会话备注已删除', 'sys-1');
    expect(await store.loadOlderMessages('c-1')).toBe('loaded');
    expect(await store.loadOlderMessages('c-1')).toBe('loaded');
    expect(calls.map((call) => call.offset)).toEqual([0, 20, 40]);
    expect(store.getSnapshot().get('c-1')).toEqual({ hasMore: false, loadingMore: false });
    expect(ids()[0]).toBe('m-0');
    expect(ids().filter((id) => id?.startsWith('m-'))).toHaveLength(45);
    expect(await store.loadOlderMessages('c-1')).toBe('skipped');
  });

  it('never brings back a recalled message, however often the page is loaded', async () => {
    const { store, server, ids } = setup(3);
    // The server keeps a recalled message for its audit, emptied and marked.
    server.splice(1, 1, { ...record(1), content: '', status: 'recalled' } as (typeof server)[number]);
    for (let load = 0; load < 2; load += 1) {
      expect(await store.loadMessagePage('c-1', 0, { silent: load > 0 })).toBe('loaded');
      expect(ids()).toEqual(['m-0', 'm-2']);
    }
  });

  it('replaces an echo by the parts of its send, the first part in the echo row', () => {
    const { store, held } = setup(0);
    const base = { from: 'agent' as const, welcomeFormatting: false, time: '09:00', type: 'text' as const };
    store.insertLocalEcho('c-1', {
      ...base,
      id: 'local-1',
      clientMessageId: 'send-1',
      content: 'a',
      clientOrder: 1,
      timestamp: '2026-03-05T02:00:00Z',
      sortTimestamp: '2026-03-05T02:00:00Z',
    });
    const echoKey = buildMessageRows(held.get('c-1') ?? [])[0]?.key;
    store.replaceEcho('c-1', [
      { ...base, id: 'm-1', clientMessageId: 'send-1:part:1', content: 'a', timestamp: '2026-03-05T02:00:01Z' },
      { ...base, id: 'm-2', clientMessageId: 'send-1:part:2', content: 'b', timestamp: '2026-03-05T02:00:02Z' },
    ]);
    const rows = buildMessageRows(held.get('c-1') ?? []);
    expect(rows.map((row) => [row.key, row.message.id])).toEqual([
      [echoKey, 'm-1'],
      ['client:send-1:part:2', 'm-2'],
    ]);
    expect(rows.every((row) => !row.message.localRow)).toBe(true);
  });

  it('marks and removes an echo by its client id', () => {
    const { store, held } = setup(0);
    const base = {
      from: 'agent' as const,
      welcomeFormatting: false,
      time: '09:00',
      type: 'text' as const,
      content: 'a',
    };
    store.insertLocalEcho('c-1', {
      ...base,
      id: 'local-1',
      clientMessageId: 'send-1',
      timestamp: '2026-03-05T02:00:00Z',
    });
    store.markEcho('c-1', 'send-1', 'unknown');
    expect(held.get('c-1')?.[0]).toMatchObject({ sendStatus: 'unknown', localRow: true });
    store.removeEcho('c-1', 'send-1');
    expect(held.get('c-1')).toEqual([]);
  });

  it.each([
    [new ApiError('gone', 404), false, 'not_found', true, undefined],
    [new ApiError('denied', 403), false, 'unavailable', true, undefined],
    [new ApiError('busy', 500), false, 'failed', false, 0],
    [new ApiError('busy', 500), true, 'failed', false, undefined],
  ])('answers %s (silent %s) with %s', async (error, silent, result, missing, failedOffset) => {
    const { store, deps } = setup(0);
    vi.mocked(deps.listMessages).mockRejectedValueOnce(error);
    expect(await store.loadMessagePage('c-1', 0, { silent })).toBe(result);
    expect(vi.mocked(deps.onMissing).mock.calls.length > 0).toBe(missing);
    expect(store.getSnapshot().get('c-1')?.failedOffset).toBe(failedOffset);
  });

  it('drops a page that arrives after the scope changed, and skips a second load of the same conversation', async () => {
    const { store, deps, ids, setScope } = setup(0);
    let answer: (value: { ok: boolean; message: string; data: unknown[] }) => void = () => undefined;
    vi.mocked(deps.listMessages).mockImplementationOnce(() => new Promise((done) => (answer = done)));
    const first = store.loadMessagePage('c-1', 0, { silent: false });
    expect(await store.loadMessagePage('c-1', 0, { silent: true })).toBe('skipped');
    setScope('s-2');
    answer({ ok: true, message: '', data: [record(1)] });
    expect(await first).toBe('skipped');
    expect(ids()).toEqual([]);
  });

  it('reads the newest page after the loads under way, which may predate what the conversation missed', async () => {
    const { store, deps, server, calls, ids } = setup(10);
    let answer = () => {};
    const early = server.slice(0, 20);
    vi.mocked(deps.listMessages).mockImplementationOnce(async (_id, params) => {
      calls.push({ offset: Number(params.offset) });
      await new Promise<void>((done) => (answer = done));
      return { ok: true, message: '', data: early };
    });
    const running = store.loadMessagePage('c-1', 0, { silent: false });
    // Stored while that read was on its way: the early answer does not have them.
    server.unshift(record(11), record(10));
    const again = store.loadNewestAfterRunning('c-1');
    await Promise.resolve();
    expect(calls).toHaveLength(1);
    answer();
    expect(await running).toBe('loaded');
    expect(await again).toBe('loaded');
    expect(calls).toHaveLength(2);
    expect(ids()).toEqual(Array.from({ length: 12 }, (_, index) => `m-${index}`));
  });

  describe('a newest page after messages went unseen', () => {
    /** 40 messages with the newest 20 held; then the server stores `grown` more, `heard` of them as realtime frames. */
    async function grownAfterFirstPage(grown: number, heard: number) {
      const context = setup(40);
      await context.store.loadMessagePage('c-1', 0, { silent: false });
      const added = Array.from({ length: grown }, (_, index) => record(40 + index));
      context.server.unshift(...[...added].reverse());
      const frames = added
        .slice(grown - heard)
        .map((message) => ({ ...normalizeMessage(message), conversationId: 'c-1' }));
      context.held.set('c-1', [...(context.held.get('c-1') ?? []), ...frames]);
      return context;
    }
    const every = (count: number) => Array.from({ length: count }, (_, index) => `m-${index}`);

    it.each([
      ['more than a page came in unheard', 25, 0, false],
      ['the frames after a connection loss hide the ones it missed', 25, 20, true],
      ['a few came in unheard', 5, 0, false],
    ])('%s: paging back still reads every message once', async (_case, grown, heard, offline) => {
      const { store, ids } = await grownAfterFirstPage(grown, heard);
      store.appendLocalSystemMessage('c-1', '会话备注已删除', 'sys-1');
      if (offline) store.markMissedWhileOffline(['c-1']);
      await store.loadMessagePage('c-1', 0, { silent: false });
      for (let page = 0; page < 10 && (await store.loadOlderMessages('c-1')) === 'loaded'; page += 1);
      expect(ids().filter((id) => id?.startsWith('m-'))).toEqual(every(40 + grown));
      expect(ids()).toContain('sys-1');
    });

    it('a frame heard while that page was on its way stays', async () => {
      const { store, ids, held, server } = await grownAfterFirstPage(25, 0);
      store.markMissedWhileOffline(['c-1']);
      const loading = store.loadMessagePage('c-1', 0, { silent: false });
      // Stored after the server read the page: only its frame brings it.
      server.unshift(record(65));
      held.set('c-1', [...(held.get('c-1') ?? []), { ...normalizeMessage(record(65)), conversationId: 'c-1' }]);
      await loading;
      for (let page = 0; page < 10 && (await store.loadOlderMessages('c-1')) === 'loaded'; page += 1);
      expect(ids()).toEqual(every(66));
    });
  });
});
