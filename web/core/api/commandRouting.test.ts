import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { OndaroApiError } from './apiError';
import { postAction, routeAction, wrapCommandResult } from './commandRouting';
import { saveSession } from '../session/localSession';
import { commandChannel } from '../realtime/commandChannel';
import { CommandError } from '../realtime/commandError';
import { advertiseOn, type FakeSocket } from '../realtime/testing/fakeSocket';

const C = '/api/ondaro/conversations';
let socket: FakeSocket;
const fetchMock = vi.fn();

/** The shared channel on a fake socket whose "connected" frame advertised `capabilities`. */
function advertise(capabilities: string[]): void {
  socket = advertiseOn(commandChannel, capabilities);
}

const answerLast = (data: unknown) =>
  commandChannel.receive(socket, { type: 'command.result', requestId: socket.lastFrame()?.requestId, data });

beforeEach(() => {
  vi.stubEnv('VITE_ONDARO_API_BASE_URL', 'http://127.0.0.1:9');
  localStorage.clear();
  saveSession('tok-1', { id: 'a-1', merchantId: 'm-1', name: '林晓', device: 'desktop' });
  window.location.hash = '#/workbench';
  fetchMock.mockReset();
  fetchMock.mockResolvedValue(new Response(JSON.stringify({ ok: true, data: { rest: true } }), { status: 200 }));
  vi.stubGlobal('fetch', fetchMock);
  advertise([]);
});

afterEach(() => {
  commandChannel.reset();
  vi.unstubAllGlobals();
  vi.unstubAllEnvs();
  vi.useRealTimers();
});

describe('action routing table', () => {
  it.each([
    [`${C}/c1/read`, { x: 1, clientRequestId: 'r-1' }, 'conversation.read', 'c1', { x: 1, clientRequestId: 'r-1' }],
    [
      `${C}/c1/claim`,
      {},
      'conversation.claim',
      'c1',
      { clientRequestId: expect.stringMatching(/^action-\d+-[0-9a-z]+$/) },
    ],
    [
      `${C}/c1/transfer`,
      { toAgentId: 'a-2', note: 'x' },
      'conversation.transfer',
      'c1',
      { toAgentId: 'a-2', clientRequestId: expect.any(String) },
    ],
    [
      `${C}/c1/rating`,
      { content: '请评价', extra: 1 },
      'conversation.rating',
      'c1',
      { content: '请评价', clientRequestId: expect.any(String) },
    ],
    [
      `${C}/c1/messages/m1/recall`,
      { clientRequestId: 'r-2' },
      'message.recall',
      'c1',
      { clientRequestId: 'r-2', messageId: 'm1' },
    ],
    [
      `${C}/c%2F1/messages/m%201/retry`,
      {},
      'message.retry',
      'c/1',
      { messageId: 'm 1', clientRequestId: expect.any(String) },
    ],
  ])('%s becomes a command', (path, body, command, conversationId, payload) => {
    expect(routeAction(path, body)).toEqual({ command, conversationId, payload });
  });

  it.each([`${C}/recent/hide`, `${C}/c1/messages`, `${C}/c1/read/x`, `${C}//read`, '/api/ondaro/tickets/t1/close'])(
    '%s is not routed',
    (path) => {
      expect(routeAction(path, {})).toBeNull();
    },
  );
});

describe('postAction', () => {
  it.each([
    ['advertised', ['conversation.claim.v1'], 'socket'],
    ['not advertised', ['conversation.read.v1'], 'rest'],
    ['advertised but the socket is down', ['conversation.claim.v1'], 'down'],
  ])('a claim %s', async (_case, capabilities, route) => {
    advertise(capabilities);
    if (route === 'down') commandChannel.detach(socket);
    const pending = postAction(`${C}/c1/claim`);
    if (route === 'socket') {
      expect(socket.lastFrame()).toMatchObject({ type: 'conversation.claim', conversationId: 'c1' });
      answerLast({ id: 'c1' });
      await expect(pending).resolves.toEqual({ ok: true, message: '会话已接入', data: { id: 'c1' } });
      expect(fetchMock).not.toHaveBeenCalled();
    } else if (route === 'rest') {
      await expect(pending).resolves.toEqual({ ok: true, message: '操作成功', data: { rest: true } });
      const [url, init] = fetchMock.mock.calls[0] as [URL, RequestInit];
      expect(String(url)).toBe('http://127.0.0.1:9/api/ondaro/conversations/c1/claim');
      expect(init).toMatchObject({ method: 'POST', body: '{}' });
    } else {
      const error = await pending.catch((failure: unknown) => failure);
      expect(error).toBeInstanceOf(OndaroApiError);
      expect(error).toMatchObject({
        code: 'WS_NOT_CONNECTED',
        status: 0,
        messageNotSubmitted: true,
        resultUnknown: false,
      });
      expect(fetchMock).not.toHaveBeenCalled();
    }
  });

  it('sends a caller body unchanged over REST, without a generated id', async () => {
    await postAction(`${C}/c1/close`, { clientRequestId: 'r-9', requiredDeliveredMessageIds: ['m1'] });
    const [, init] = fetchMock.mock.calls[0] as [URL, RequestInit];
    expect(JSON.parse(init.body as string)).toEqual({ clientRequestId: 'r-9', requiredDeliveredMessageIds: ['m1'] });
  });

  it('a write that times out is unknown and never retried over REST', async () => {
    vi.useFakeTimers();
    advertise(['message.recall.v1']);
    const pending = postAction(`${C}/c1/messages/m1/recall`).catch((failure: unknown) => failure);
    await vi.advanceTimersByTimeAsync(30000);
    expect(await pending).toMatchObject({ code: 'WS_RESULT_UNKNOWN', resultUnknown: true });
    expect(fetchMock).not.toHaveBeenCalled();
  });
});

describe('a read-only command folded by wrapCommandResult', () => {
  const snapshot = (signal?: AbortSignal) =>
    wrapCommandResult(
      commandChannel.request('workbench.snapshot', '', {}, signal, { readOnly: true, timeoutMs: 50 })!,
      '工作台数据已加载',
    );

  beforeEach(() => advertise(['workbench.snapshot.v1']));

  it('answers the command result in the envelope', async () => {
    const pending = snapshot();
    answerLast({ stats: {} });
    await expect(pending).resolves.toEqual({ ok: true, message: '工作台数据已加载', data: { stats: {} } });
  });

  it('an unanswered read fails with REQUEST_TIMEOUT 408', async () => {
    await expect(snapshot()).rejects.toMatchObject({ name: 'OndaroApiError', code: 'REQUEST_TIMEOUT', status: 408 });
  });

  it("hands the caller's abort error back unchanged", async () => {
    const controller = new AbortController();
    const reason = new DOMException('left the page', 'AbortError');
    const pending = snapshot(controller.signal);
    controller.abort(reason);
    await expect(pending).rejects.toBe(reason);
  });
});

describe('wrapCommandResult', () => {
  it.each([
    ['the current sign-in', false, true],
    ['a sign-in replaced meanwhile', true, false],
  ])('a 401 command failure for %s', async (_case, signInAgain, expired) => {
    let fail: (error: unknown) => void = () => {};
    const pending = wrapCommandResult(new Promise((_, reject) => (fail = reject)), 'x');
    if (signInAgain) saveSession('tok-2', { id: 'a-2', merchantId: 'm-1', name: '周宁', device: 'desktop' });
    fail(new CommandError('登录已失效', 'UNAUTHORIZED', { status: 401, data: { why: 'kicked' } }));
    await expect(pending).rejects.toMatchObject({
      message: '登录已失效',
      status: 401,
      code: 'UNAUTHORIZED',
      data: { why: 'kicked' },
    });
    expect(localStorage.getItem('agent-token')).toBe(expired ? null : 'tok-2');
    expect(window.location.hash).toBe(expired ? '#/login' : '#/workbench');
  });

  it('copies the flags of the command error', async () => {
    const failure = Object.assign(new Error('未提交'), {
      code: 'WS_RESULT_UNKNOWN',
      messageNotSubmitted: true,
      resultUnknown: false,
    });
    const error = await wrapCommandResult(Promise.reject(failure), 'x').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(OndaroApiError);
    expect(error).toMatchObject({
      message: '未提交',
      status: 0,
      code: 'WS_RESULT_UNKNOWN',
      messageNotSubmitted: true,
      resultUnknown: false,
    });
  });
});
