// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ComposerAsset, DraftSnapshot } from '../composer/draftTypes';
import type { ChatMessage } from '../model/messageTypes';
import { createSendPipeline, type SendApi, type SendPipelineDeps } from './sendPipeline';
import { FakeMessageList } from './testing/fakeMessageList';

interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (error: unknown) => void;
}

function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

/** An API whose every call waits until the test answers it. */
function scriptedApi() {
  const calls: { name: string; args: unknown[]; answer: Deferred<unknown> }[] = [];
  const call =
    (name: string) =>
    (...args: unknown[]) => {
      const answer = deferred<unknown>();
      calls.push({ name, args, answer });
      return answer.promise as Promise<never>;
    };
  const api: SendApi = {
    sendConversationMessage: call('send'),
    uploadConversationAsset: call('upload'),
    sendUploadedFile: call('sendFile'),
    retryConversationMessage: call('retry'),
    listMessages: call('list'),
  };
  const named = (name: string) => calls.filter((entry) => entry.name === name);
  return { api, calls, named };
}

const serverCopy = (clientMessageId: string, content: string, extra: Record<string, unknown> = {}) => ({
  id: `srv-${content}`,
  conversationId: 'c1',
  clientMessageId,
  senderType: 'agent',
  senderId: 'a1',
  content,
  messageType: 'text',
  sentAt: '2026-01-01T00:00:00.000Z',
  ...extra,
});

const file = (name: string, type: string) => new File(['x'], name, { type });
const localAsset = (name: string): ComposerAsset => ({
  id: `pending-${name}`,
  source: 'local',
  kind: 'image',
  file: file(name, 'image/png'),
  name,
  size: '1 B',
  url: `blob:${name}`,
});

let revision = 0;
const snapshot = (conversationId: string, ...entries: DraftSnapshot['entries']): DraftSnapshot => ({
  conversationId,
  revision: ++revision,
  entries,
});
const text = (value: string) => ({ kind: 'text' as const, text: value });

function setUp(extra: Partial<SendPipelineDeps> = {}) {
  const server = scriptedApi();
  const list = new FakeMessageList();
  const claimed = new Set<string>();
  const events: string[] = [];
  const pipeline = createSendPipeline({
    api: server.api,
    list: list.port,
    rows: list,
    drafts: {
      claim: (shot) => {
        const key = `${shot.conversationId}:${shot.revision}`;
        if (shot.entries.length === 0 || claimed.has(key)) return false;
        claimed.add(key);
        return true;
      },
      consume: () => true,
    },
    agent: () => ({ name: '小美' }),
    isScopeCurrent: () => true,
    onDraftConsumed: (id) => events.push(`consumed ${id}`),
    stopTyping: (id) => events.push(`typing stop ${id}`),
    dismissConversationNotices: () => undefined,
    checkReplyState: (id) => events.push(`reply state ${id}`),
    reloadTab: () => events.push('reload tab'),
    warn: (message) => events.push(`warn ${message}`),
    ...extra,
  });
  const cid = (index: number) => server.named('send')[index]?.args[1] as { clientMessageId: string };
  return { ...server, list, pipeline, events, cid };
}

const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2026-01-01T08:00:00.000Z'));
});
afterEach(() => vi.useRealTimers());

describe('send queue', () => {
  it('sends one conversation strictly in order and two conversations side by side', async () => {
    const bench = setUp();
    const first = bench.pipeline.sendDraftSnapshot(snapshot('c1', text('one'), text('two')));
    void bench.pipeline.sendDraftSnapshot(snapshot('c2', text('other'))); // settled below
    await settle();
    expect(bench.named('send').map((entry) => entry.args[0])).toEqual(['c1', 'c2']);
    expect(bench.list.shown('c1')).toEqual(['one|sending', 'two|queued']);

    bench.named('send')[0]?.answer.resolve({ ok: true, data: serverCopy(bench.cid(0).clientMessageId, 'one') });
    await first[0];
    await settle();
    expect(bench.named('send').map((entry) => entry.args[0])).toEqual(['c1', 'c2', 'c1']);
    expect(bench.list.shown('c1')).toEqual(['one|sent', 'two|sending']);
    expect(bench.events).toContain('reply state c1');
  });

  it('a failed send does not stop the next one of the same conversation', async () => {
    const bench = setUp();
    const sends = bench.pipeline.sendDraftSnapshot(snapshot('c1', text('one'), text('two')));
    await settle();
    bench.named('send')[0]?.answer.reject(Object.assign(new Error('服务器忙'), { status: 500 }));
    expect(await sends[0]).toMatchObject({ final: true, successful: false });
    await settle();
    expect(bench.list.shown('c1')).toEqual(['one|failed', 'two|sending']);
    expect(bench.list.messages('c1')[0]?.sendError).toBe('服务器忙');
  });

  it('sends a snapshot once however often it is handed over', async () => {
    const bench = setUp();
    const shot = snapshot('c1', text('hi'));
    expect(bench.pipeline.sendDraftSnapshot(shot)).toHaveLength(1);
    expect(bench.pipeline.sendDraftSnapshot(shot)).toHaveLength(0);
    await settle();
    expect(bench.named('send')).toHaveLength(1);
    expect(bench.events).toEqual(['consumed c1', 'typing stop c1']);
  });

  it('sends text, image, text in order with the quote on the first only; the image uploads early', async () => {
    const bench = setUp();
    const quote = { id: 'v1', from: 'visitor' as const, type: 'text' as const, summary: '在吗' };
    // settled below
    void bench.pipeline.sendDraftSnapshot(
      snapshot('c1', text('a'), { kind: 'attachment', file: localAsset('p.png') }, text('b')),
      quote,
    );
    await settle();
    expect(bench.calls.map((entry) => entry.name).sort()).toEqual(['send', 'upload']);
    bench.named('upload')[0]?.answer.resolve({ ok: true, data: { id: 'f1', url: 'https://cdn.test/p.png' } });
    await settle();
    expect(bench.named('sendFile')).toHaveLength(0);

    bench.named('send')[0]?.answer.resolve({ ok: true, data: serverCopy(bench.cid(0).clientMessageId, 'a') });
    await settle();
    const fileSend = bench.named('sendFile')[0];
    expect(fileSend?.args[1]).toMatchObject({ id: 'f1', mediaType: 'image' });
    expect(fileSend?.args[3]).toBeUndefined();
    expect(bench.cid(0)).toMatchObject({ quotedMessageId: 'v1' });
    expect(bench.list.shown('c1')).toEqual(['a|sent', '发送了图片：p.png|sending', 'b|queued']);
  });
});

describe('send results', () => {
  it('puts the parts of a multi-part answer at the echo place in part order', async () => {
    const bench = setUp();
    vi.setSystemTime(new Date('2026-01-01T07:59:00.000Z'));
    bench.list.mergeMessages('c1', [
      {
        id: 'v1',
        from: 'visitor',
        content: 'later',
        type: 'text',
        welcomeFormatting: false,
        time: '',
        timestamp: '2026-01-01T08:00:00.000Z',
      },
    ]);
    const [send] = bench.pipeline.sendDraftSnapshot(snapshot('c1', text('long')));
    await settle();
    const base = bench.cid(0).clientMessageId;
    const parts = [3, 1, 2].map((n) =>
      serverCopy(`${base}:part:${n}`, `p${n}`, { id: `s${n}`, sentAt: `2026-01-01T09:00:0${n}.000Z` }),
    );
    bench.named('send')[0]?.answer.resolve({ ok: true, data: { batchMessages: parts, batchExpectedTotal: 3 } });
    expect(await send).toMatchObject({ successful: true, expectedTotal: 3 });
    expect(bench.list.shown('c1')).toEqual(['later|sent', 'p1|sent', 'p2|sent', 'p3|sent']);
    expect(bench.list.rows.get('c1')).toBe('p3');
  });

  it('drops the echo of a send the server answers as recalled and reloads the tab', async () => {
    const bench = setUp();
    const [send] = bench.pipeline.sendDraftSnapshot(snapshot('c1', text('gone')));
    await settle();
    bench.named('send')[0]?.answer.resolve({ ok: true, data: { status: ' Recalled ', messageId: 'm9' } });
    expect(await send).toMatchObject({ final: true, successful: false, messages: [] });
    expect(bench.list.shown('c1')).toEqual([]);
    expect(bench.events).toContain('reload tab');
  });
});

describe('unconfirmed sends', () => {
  const unknown = () => Object.assign(new Error('结果未知'), { code: 'WS_RESULT_UNKNOWN' });

  it.each([
    { foundAt: 1, readsAt: [300] },
    { foundAt: 2, readsAt: [300, 1200] },
    { foundAt: 4, readsAt: [300, 1200, 3000, 6000] },
    { foundAt: 0, readsAt: [300, 1200, 3000, 6000] },
  ])(
    'reads the newest messages after 300, 900, 1,800 and 3,000 ms (found at read $foundAt)',
    async ({ foundAt, readsAt }) => {
      const bench = setUp();
      const [send] = bench.pipeline.sendDraftSnapshot(snapshot('c1', text('hi')));
      await settle();
      const clientMessageId = bench.cid(0).clientMessageId;
      bench.named('send')[0]?.answer.reject(unknown());
      expect(await send).toMatchObject({ final: false, failedMessages: [] });
      expect(bench.list.shown('c1')).toEqual(['hi|unknown']);

      const start = Date.now();
      const seenAt: number[] = [];
      // Steps of 100 ms: every wait is a multiple of it.
      while (Date.now() - start < 8000) {
        await vi.advanceTimersByTimeAsync(100);
        const call = bench.named('list')[seenAt.length];
        if (!call) continue;
        seenAt.push(Date.now() - start);
        expect(call.args[1]).toEqual({ limit: 50, offset: 0 });
        const found = seenAt.length === foundAt ? [serverCopy(clientMessageId, 'hi')] : [serverCopy('other', 'x')];
        call.answer.resolve({ ok: true, data: found });
      }
      await vi.advanceTimersByTimeAsync(10_000);
      expect(seenAt).toEqual(readsAt);
      expect(bench.named('list')).toHaveLength(readsAt.length);
      expect(bench.list.shown('c1')).toEqual([foundAt ? 'hi|sent' : 'hi|unknown']);
      expect(bench.named('send')).toHaveLength(1);
    },
  );

  it('a result that arrives after all ends the confirmation; a retry reuses the client id', async () => {
    const bench = setUp();
    void bench.pipeline.sendDraftSnapshot(snapshot('c1', text('hi'))); // settled below
    await settle();
    const clientMessageId = bench.cid(0).clientMessageId;
    bench.named('send')[0]?.answer.reject(Object.assign(new Error('超时'), { status: 408 }));
    await settle();
    const echo = bench.list.messages('c1')[0] as ChatMessage;
    const retry = bench.pipeline.retryMessage('c1', echo);
    await settle();
    expect(bench.cid(1).clientMessageId).toBe(clientMessageId);
    bench.named('send')[1]?.answer.resolve({ ok: true, data: serverCopy(clientMessageId, 'hi') });
    expect(await retry).toMatchObject({ successful: true });
    await vi.advanceTimersByTimeAsync(10_000);
    expect(bench.named('list')).toHaveLength(0);
    expect(bench.list.shown('c1')).toEqual(['hi|sent']);
  });

  it('an upload failure is a plain failure, never unknown', async () => {
    const bench = setUp();
    void bench.pipeline.sendDraftSnapshot(snapshot('c1', { kind: 'attachment', file: localAsset('a.png') })); // settled below
    await settle();
    bench.named('upload')[0]?.answer.reject(Object.assign(new Error('上传失败：500'), { status: 408 }));
    await settle();
    expect(bench.list.shown('c1')).toEqual(['发送了图片：a.png|failed']);
    expect(bench.list.messages('c1')[0]?.sendError).toBe('上传失败：500');
  });
});

describe('retry', () => {
  const echo = (extra: Partial<ChatMessage>): ChatMessage => ({
    id: 'local-k1',
    from: 'agent',
    content: '发送了图片：a.png',
    type: 'image',
    welcomeFormatting: false,
    time: '',
    sendStatus: 'failed',
    ...extra,
  });
  const png = file('a.png', 'image/png');

  it.each([
    {
      name: 'a local image whose upload failed uploads again',
      message: echo({ attachment: { name: 'a.png', size: '1 B', type: 'image', sourceFile: png } as never }),
      calls: ['upload'],
    },
    {
      name: 'an image already uploaded is sent again without an upload',
      message: echo({ attachment: { id: 'f1', name: 'a.png', size: '1 B', type: 'image' } }),
      calls: ['sendFile'],
    },
    {
      name: 'rich text is sent as its HTML',
      message: echo({ type: 'text', contentHtml: '<p>x</p>' }),
      calls: ['send'],
    },
    { name: 'a text echo is sent again', message: echo({ type: 'text', content: 'x' }), calls: ['send'] },
    { name: 'a server message asks the server to retry', message: echo({ id: 'm1', type: 'text' }), calls: ['retry'] },
    {
      name: 'a non-text echo without its file fails',
      message: echo({ attachment: { name: 'a.png', size: '1 B', type: 'image' } }),
      calls: [],
      error: '原附件已失效，请重新选择文件后发送',
    },
    {
      name: 'a server message its channel will not retry fails',
      message: echo({
        id: 'm1',
        type: 'text',
        channelDelivery: { error: '', attempted: true, deliveryVersion: 1, retryable: false },
      }),
      calls: [],
      error: '该消息当前不能重试，请等待客户再次发消息',
    },
  ])('$name', async ({ message, calls, error }) => {
    const bench = setUp();
    bench.list.mergeMessages('c1', [message]);
    const retry = bench.pipeline.retryMessage('c1', message);
    await settle();
    expect(bench.calls.map((entry) => entry.name)).toEqual(calls);
    if (error) {
      await retry;
      expect(bench.list.messages('c1')[0]).toMatchObject({ sendStatus: 'failed', sendError: error });
    } else {
      expect(bench.list.messages('c1')[0]?.sendStatus).toBe('sending');
      const sent = bench.calls[0]?.args[1];
      if (bench.calls[0]?.name === 'send') expect(sent).toMatchObject({ clientMessageId: 'k1' });
    }
  });

  it('an echo that came back without its file after a reload uploads the file the device kept, under its own client id', async () => {
    const asked: string[] = [];
    const bench = setUp({
      keptFile: async (id, clientMessageId) => {
        asked.push(`${id}:${clientMessageId}`);
        return png;
      },
    });
    const message = echo({ clientMessageId: 'k1', attachment: { name: 'a.png', size: '1 B', type: 'image' } });
    bench.list.mergeMessages('c1', [message]);
    const retry = bench.pipeline.retryMessage('c1', message);
    await settle();
    expect(asked).toEqual(['c1:k1']);
    expect(bench.named('upload')[0]?.args[2]).toBe(png);
    bench
      .named('upload')[0]!
      .answer.resolve({ data: { id: 'f9', name: 'a.png', url: 'https://cdn.example.cn/a.png' } });
    await settle();
    expect(bench.named('sendFile')[0]?.args.slice(1, 3)).toEqual([expect.objectContaining({ id: 'f9' }), 'k1']);
    bench.named('sendFile')[0]!.answer.resolve(serverCopy('k1', '', { messageType: 'image' }));
    await retry;
  });

  it('refuses a message whose delivery record is not retryable', () => {
    const bench = setUp();
    const message = echo({ id: 'm1', delivery: { state: 'failed', retryable: false, version: 1 } as never });
    expect(bench.pipeline.retryMessage('c1', message)).toBeUndefined();
    expect(bench.events).toEqual(['warn 该消息当前不能重试']);
  });
});
