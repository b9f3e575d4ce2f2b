// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CommandChannel, MAX_PENDING_COMMANDS } from './commandChannel';
import { advertiseOn, FakeSocket } from './testing/fakeSocket';

let scope = 'scope-a';
let channel: CommandChannel;
let socket: FakeSocket;

/** A channel with an open socket whose "connected" frame advertised `capabilities`. */
function readyChannel(capabilities: unknown[] = ['workbench.snapshot.v1', 'message.send.v1', 'command.cancel.v1']) {
  channel = new CommandChannel();
  socket = advertiseOn(channel, capabilities, scope);
  channel.setScope(scope, () => scope);
}

const commandFrames = () => socket.frames().filter((frame) => frame.type !== 'command.cancel');
const cancelFrames = () => socket.frames().filter((frame) => frame.type === 'command.cancel');
const answer = (type: 'command.result' | 'error', data?: unknown, requestId = socket.lastFrame()?.requestId) =>
  channel.receive(socket, { type, requestId, data });

beforeEach(() => {
  vi.useFakeTimers();
  scope = 'scope-a';
  readyChannel();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('command channel: order of checks', () => {
  const aborted = () => {
    const controller = new AbortController();
    controller.abort(new DOMException('caller gave up', 'AbortError'));
    return controller.signal;
  };

  it.each([
    ['an aborted signal wins over a changed identity', 'not.advertised', () => aborted(), 'changed', 'AbortError'],
    [
      'a changed identity wins over a missing advertisement',
      'not.advertised',
      () => undefined,
      'changed',
      'WS_IDENTITY_CHANGED',
    ],
    ['a missing advertisement gives nothing', 'not.advertised', () => undefined, 'scope-a', undefined],
    ['an advertised command goes out', 'message.send', () => undefined, 'scope-a', 'sent'],
  ])('%s', async (_case, command, signal, storedScope, expected) => {
    scope = storedScope;
    const pending = channel.request(command, '', {}, signal());
    if (expected === undefined) return expect(pending).toBeUndefined();
    if (expected === 'sent') return expect(commandFrames()).toHaveLength(1);
    const error = await pending!.catch((failure: unknown) => failure);
    expect(error).toMatchObject(expected === 'AbortError' ? { name: 'AbortError' } : { code: expected });
    expect(socket.sent).toHaveLength(0);
  });

  it.each([
    ['no "connected" frame yet on a new socket', () => channel.attach(new FakeSocket().open())],
    ['the socket is closed', () => (socket.readyState = 3)],
    ['the socket was lost', () => channel.detach(socket)],
  ])('an advertised command while %s fails with WS_NOT_CONNECTED', async (_case, makeDown) => {
    makeDown();
    await expect(channel.request('message.send', 'c-1', {})).rejects.toMatchObject({
      code: 'WS_NOT_CONNECTED',
      message: '连接恢复中，请稍后重试',
      messageNotSubmitted: true,
      resultUnknown: false,
    });
  });

  it('identity changed fails every command until a scope the getter gives is set', async () => {
    scope = 'scope-b';
    await expect(channel.request('message.send', '', {})).rejects.toMatchObject({
      code: 'WS_IDENTITY_CHANGED',
      message: '登录身份已变化，请重新进入工作台',
      messageNotSubmitted: true,
    });
    await expect(channel.request('message.send', '', {})).rejects.toMatchObject({ code: 'WS_IDENTITY_CHANGED' });
    expect(channel.setScope('scope-b', () => scope)).toBe(true);
    expect(channel.request('message.send', '', {})).toBeUndefined(); // capabilities of the old scope are gone
  });

  it(`rejects the ${MAX_PENDING_COMMANDS + 1}th concurrent command with WS_BUSY and sends no frame`, async () => {
    for (let i = 0; i < MAX_PENDING_COMMANDS; i += 1) void channel.request('message.send', '', { i })?.catch(() => {});
    await expect(channel.request('message.send', '', {})).rejects.toMatchObject({
      code: 'WS_BUSY',
      message: '操作正在处理中，请稍后重试',
      messageNotSubmitted: true,
    });
    expect(commandFrames()).toHaveLength(MAX_PENDING_COMMANDS);
  });

  it('keeps only text capabilities', () => {
    readyChannel([1, 'message.send.v1', null, { name: 'x' }]);
    expect(channel.request('message.send', '', {})).toBeInstanceOf(Promise);
    expect(channel.request('workbench.snapshot', '', {})).toBeUndefined();
  });
});

describe('command channel: frames and answers', () => {
  it('sends type, requestId, conversationId and payload in that order, with unique ids', () => {
    vi.setSystemTime(1_700_000_000_000);
    void channel.request('message.send', 'c-9', { text: 'hi' });
    void channel.request('message.send', 'c-9', { text: 'again' });
    const [first, second] = socket.sent.map((text) => JSON.parse(text) as Record<string, unknown>);
    expect(Object.keys(first!)).toEqual(['type', 'requestId', 'conversationId', 'payload']);
    expect(first).toMatchObject({ type: 'message.send', conversationId: 'c-9', payload: { text: 'hi' } });
    expect(first!.requestId).toMatch(/^cmd-1700000000000-1-[0-9a-z]{1,8}$/);
    expect(second!.requestId).toMatch(/^cmd-1700000000000-2-/);
  });

  it('resolves with the data of its "command.result" and consumes it', async () => {
    const pending = channel.request('workbench.snapshot', '', {}, undefined, { readOnly: true });
    expect(answer('command.result', { conversations: [] })).toBe(true);
    await expect(pending).resolves.toEqual({ conversations: [] });
  });

  it.each([
    [
      'the server fields',
      { message: '会话已关闭', code: 'CLOSED', status: 409, data: { id: 'c-1' } },
      { message: '会话已关闭', code: 'CLOSED', status: 409, data: { id: 'c-1' }, resultUnknown: false },
    ],
    ['no data', undefined, { message: '实时操作失败', code: 'WS_COMMAND_FAILED', status: 0, resultUnknown: false }],
    [
      'result unknown but not submitted',
      { code: 'WS_RESULT_UNKNOWN', messageNotSubmitted: true },
      { code: 'WS_RESULT_UNKNOWN', messageNotSubmitted: true, resultUnknown: false },
    ],
    ['result unknown', { code: 'WS_RESULT_UNKNOWN' }, { code: 'WS_RESULT_UNKNOWN', resultUnknown: true }],
  ])('an "error" frame with %s', async (_case, data, expected) => {
    const pending = channel.request('message.send', '', {});
    answer('error', data);
    const error = await pending!.catch((failure: unknown) => failure);
    expect(error).toMatchObject(expected);
    if (!(data as { messageNotSubmitted?: boolean } | undefined)?.messageNotSubmitted) {
      expect(error).not.toHaveProperty('messageNotSubmitted');
    }
  });

  it('leaves an answer of no pending command (a late one) to the connection', async () => {
    const pending = channel.request('message.send', '', {}, undefined, { timeoutMs: 100 });
    const { requestId } = socket.lastFrame()!;
    vi.advanceTimersByTime(100);
    await expect(pending).rejects.toMatchObject({ code: 'WS_RESULT_UNKNOWN' });
    expect(answer('command.result', {}, requestId)).toBe(false);
    expect(channel.receive(socket, { type: 'message.new', requestId })).toBe(false);
  });

  it('ignores frames of a socket it does not hold', () => {
    const pending = channel.request('message.send', '', {});
    const { requestId } = socket.lastFrame()!;
    expect(channel.receive(new FakeSocket().open(), { type: 'command.result', requestId })).toBe(false);
    void pending?.catch(() => {});
  });

  it('a send that throws gives WS_RESULT_UNKNOWN', async () => {
    socket.failSends = true;
    await expect(channel.request('message.send', '', {})).rejects.toMatchObject({
      code: 'WS_RESULT_UNKNOWN',
      message: '发送结果待确认，请使用原消息重试',
      resultUnknown: true,
    });
  });
});

describe('command channel: time-out and cancel', () => {
  it.each([
    [
      'a read with cancel advertised',
      true,
      true,
      { code: 'REQUEST_TIMEOUT', status: 408, message: '请求超时，请检查网络后重试' },
      1,
    ],
    ['a read without cancel advertised', true, false, { code: 'REQUEST_TIMEOUT', status: 408 }, 0],
    ['a write', false, true, { code: 'WS_RESULT_UNKNOWN', resultUnknown: true, status: 0 }, 0],
  ])('%s times out', async (_case, readOnly, cancelAdvertised, expected, cancels) => {
    readyChannel(cancelAdvertised ? ['workbench.snapshot.v1', 'command.cancel.v1'] : ['workbench.snapshot.v1']);
    const pending = channel.request('workbench.snapshot', '', {}, undefined, { readOnly, timeoutMs: 5000 });
    const { requestId } = socket.lastFrame()!;
    vi.advanceTimersByTime(4999);
    expect(cancelFrames()).toHaveLength(0);
    vi.advanceTimersByTime(1);
    await expect(pending).rejects.toMatchObject(expected);
    expect(cancelFrames()).toEqual(cancels ? [{ type: 'command.cancel', payload: { requestId } }] : []);
  });

  it.each([
    [0, 1],
    [undefined, 30000],
  ])('timeoutMs %s waits %s ms', async (timeoutMs, waited) => {
    const pending = channel.request('message.send', '', {}, undefined, { timeoutMs });
    const failed = vi.fn();
    pending!.catch(failed);
    await vi.advanceTimersByTimeAsync(waited - 1);
    expect(failed).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(failed).toHaveBeenCalledOnce();
  });

  it.each([
    ['a read', true, 1, 1],
    ['a write', false, 1, 0],
    ['a read whose socket is closing', true, 2, 0],
  ])('an abort of %s', async (_case, readOnly, readyState, cancels) => {
    const controller = new AbortController();
    const pending = channel.request('workbench.snapshot', '', {}, controller.signal, { readOnly });
    socket.readyState = readyState;
    const reason = new DOMException('stopped', 'AbortError');
    controller.abort(reason);
    await expect(pending).rejects.toBe(reason);
    expect(cancelFrames()).toHaveLength(cancels);
  });

  it('an abort without a reason of its own gives "操作已取消"', async () => {
    const signal = { aborted: false, reason: undefined, addEventListener: vi.fn(), removeEventListener: vi.fn() };
    const pending = channel.request('message.send', '', {}, signal as unknown as AbortSignal);
    const onAbort = signal.addEventListener.mock.calls[0]![1] as () => void;
    onAbort();
    await expect(pending).rejects.toMatchObject({
      code: 'WS_RESULT_UNKNOWN',
      message: '操作已取消',
      resultUnknown: true,
    });
    expect(signal.removeEventListener).toHaveBeenCalledWith('abort', onAbort);
  });
});

describe('command channel: the connection ends while commands are pending', () => {
  it.each([
    ['a scope change', () => channel.setScope('scope-b', () => 'scope-b'), 'rest'],
    ['the stored identity changing', () => (scope = 'scope-b'), 'identity'],
    ['reset', () => channel.reset(), 'rest'],
    ['a new socket', () => channel.attach(new FakeSocket().open()), 'down'],
    ['the socket lost', () => channel.detach(socket), 'down'],
    ['a manual detach', () => channel.detach(socket, true), 'rest'],
  ])('%s rejects them with WS_RESULT_UNKNOWN', async (_case, end, afterwards) => {
    const reads = [0, 1].map(() => channel.request('workbench.snapshot', '', {}, undefined, { readOnly: true })!);
    end();
    if (afterwards === 'identity') void channel.request('x', '', {})?.catch(() => {}); // the check notices it
    for (const read of reads) {
      await expect(read).rejects.toMatchObject({ code: 'WS_RESULT_UNKNOWN', resultUnknown: true });
    }
    const next = channel.request('workbench.snapshot', '', {});
    if (afterwards === 'rest') expect(next).toBeUndefined();
    else
      await expect(next).rejects.toMatchObject({
        code: afterwards === 'down' ? 'WS_NOT_CONNECTED' : 'WS_IDENTITY_CHANGED',
      });
    vi.advanceTimersByTime(60000);
    expect(cancelFrames()).toHaveLength(0);
  });

  it('a detach of a socket it does not hold changes nothing', () => {
    const pending = channel.request('message.send', '', {});
    channel.detach(new FakeSocket());
    expect(answer('command.result', 1)).toBe(true);
    return expect(pending).resolves.toBe(1);
  });
});
