// The page's origin is one the test server admits for the web client (the Vite dev server's):
// the socket is jsdom's WebSocket, which sends that Origin as a browser would.
// @vitest-environment-options {"url": "http://127.0.0.1:5173/"}
import { request as httpRequest } from 'node:http';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { OndaroApiError } from '../../web/core/api/apiError';
import { postAction, wrapCommandResult } from '../../web/core/api/commandRouting';
import { saveSession } from '../../web/core/session/localSession';
import { AgentSocket } from '../../web/core/realtime/agentSocket';
import { commandChannel } from '../../web/core/realtime/commandChannel';
import type { ConnectionInfo, ReceivedFrame } from '../../testserver/src/realtime/hub';
import type { RequestRecord, Session } from '../../testserver/src/state';
import { useTestServer } from '../support/testServer';

const api = useTestServer();
const post = (path: string, body: unknown) => api.control(path, { method: 'POST', body: JSON.stringify(body) });
const connections = async () => (await api.control('realtime/connections')) as ConnectionInfo[];
const received = async () => (await api.control('realtime/received')) as ReceivedFrame[];
const restRequests = async () => (await api.control('requests')) as RequestRecord[];

const ADMITTED_ORIGIN = 'http://127.0.0.1:5173';
let socket: AgentSocket;

async function signIn(agentId = 'a-1001'): Promise<Session> {
  const session = (await post('sessions', { agentId })) as Session;
  saveSession(session.token, { id: agentId, merchantId: 'm-1001', name: '林晓', device: 'desktop', status: 'online' });
  return session;
}

async function connectReady(): Promise<void> {
  socket.connect();
  await vi.waitFor(() => expect(socket.isConnected()).toBe(true));
}

beforeEach(() => {
  void api.url; // points the API base URL at the suite's server
  window.location.hash = '#/workbench';
  socket = new AgentSocket();
});

afterEach(() => {
  socket.disconnect();
});

describe('realtime connection against the test server', () => {
  it('connects with the query in order, measures latency, and keeps the token out of what the server records', async () => {
    const { token } = await signIn();
    const latencies: unknown[] = [];
    socket.on('latency.update', (value) => latencies.push(value));
    await connectReady();
    await vi.waitFor(() => expect(typeof socket.getLatencyMs()).toBe('number'));
    const [connection] = await connections();
    expect(connection).toMatchObject({
      agentId: 'a-1001',
      merchantId: 'm-1001',
      client: 'desktop',
      status: 'online',
      resumed: false,
      queryKeys: ['wireVersion', 'merchantId', 'agentId', 'token', 'client', 'deviceId', 'status', 'reconnectToken'],
    });
    expect(connection?.deviceId).toBe(localStorage.getItem('agent-desktop-device-id'));
    expect(latencies.some((value) => typeof value === 'number')).toBe(true);
    expect(JSON.stringify([await connections(), await received()])).not.toContain(token);
  });

  it('delivers a pushed frame to its listeners', async () => {
    await signIn();
    const values: unknown[] = [];
    socket.on('message.new', (value) => values.push(value));
    await connectReady();
    await post('realtime/push', { agentId: 'a-1001', frame: { type: 'message.new', data: { id: 'm-9' } } });
    await vi.waitFor(() => expect(values).toEqual([expect.objectContaining({ id: 'm-9', type: 'message.new' })]));
  });

  it('comes back with its reconnect token after the server drops the connection', async () => {
    await signIn();
    const states: unknown[] = [];
    socket.on('connected', (value) => states.push(value));
    await connectReady();
    await post('realtime/drop', {});
    await vi.waitFor(() => expect(states).toEqual([true, false, true]), { timeout: 5000 });
    expect(await connections()).toEqual([expect.objectContaining({ resumed: true })]);
  });

  it.each([
    ['the web client', {}, ADMITTED_ORIGIN, 101],
    ['a foreign origin', {}, 'https://evil.example', 403],
    ['an unknown token', { token: 'not-a-session' }, ADMITTED_ORIGIN, 401],
    ['another agent than the token', { agentId: 'a-1002' }, ADMITTED_ORIGIN, 403],
    ['another wire version', { wireVersion: '1' }, ADMITTED_ORIGIN, 400],
  ])('answers the upgrade of %s', async (_case, change, origin, status) => {
    const { token } = await signIn();
    const query = new URLSearchParams({
      wireVersion: '2',
      merchantId: 'm-1001',
      agentId: 'a-1001',
      token,
      client: 'desktop',
      deviceId: 'd-1',
      status: 'online',
      reconnectToken: '',
      ...change,
    });
    const answered = await new Promise<number>((resolve, reject) => {
      const upgrade = httpRequest(`${api.url}/ws/agent?${query}`, {
        headers: {
          Connection: 'Upgrade',
          Upgrade: 'websocket',
          'Sec-WebSocket-Version': '13',
          'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==',
          Origin: origin,
        },
      });
      upgrade.on('response', (response) => resolve(response.statusCode ?? 0));
      upgrade.on('upgrade', (_response, raw) => {
        raw.destroy();
        resolve(101);
      });
      upgrade.on('error', reject);
      upgrade.end();
    });
    expect(answered).toBe(status);
  });
});

describe('commands over the socket', () => {
  it('a routed action goes over the socket when advertised', async () => {
    await signIn();
    await connectReady();
    // c-2003 waits in the queue of the demo data.
    const result = await postAction('/api/ondaro/conversations/c-2003/claim');
    expect(result).toMatchObject({ ok: true, message: '会话已接入' });
    const [claim] = await received();
    expect(claim).toMatchObject({ type: 'conversation.claim', conversationId: 'c-2003' });
    expect((claim?.payload as { clientRequestId: string }).clientRequestId).toMatch(/^action-/);
    expect((await restRequests()).filter((record) => record.path.endsWith('/claim'))).toEqual([]);
  });

  it('the same action goes over REST, body unchanged, when not advertised', async () => {
    await post('realtime/capabilities', { capabilities: ['command.cancel.v1'] });
    await post('overrides', {
      path: '/api/ondaro/conversations/c-1/claim',
      envelope: { ok: true, data: { via: 'rest' } },
    });
    await signIn();
    await connectReady();
    const result = await postAction('/api/ondaro/conversations/c-1/claim');
    expect(result).toEqual({ ok: true, message: '操作成功', data: { via: 'rest' } });
    const [claim] = (await restRequests()).filter((record) => record.path.endsWith('/claim'));
    expect(claim).toMatchObject({ method: 'POST', body: '{}', auth: { agentId: 'a-1001' } });
    expect(await received()).toEqual([]);
  });

  it('a server that stops answering commands: a write is unknown, a read times out and is cancelled', async () => {
    await signIn();
    await connectReady();
    await post('realtime/behaviour', { answerCommands: false });
    const write = wrapCommandResult(
      commandChannel.request('message.send', 'c-1', { content: '你好' }, undefined, { timeoutMs: 300 })!,
      '消息已发送',
    );
    const read = wrapCommandResult(
      commandChannel.request('workbench.snapshot', '', {}, undefined, { timeoutMs: 300, readOnly: true })!,
      '工作台数据已加载',
    );
    const [writeError, readError] = await Promise.all([write, read].map((pending) => pending.catch((e: unknown) => e)));
    expect(writeError).toBeInstanceOf(OndaroApiError);
    expect(writeError).toMatchObject({
      code: 'WS_RESULT_UNKNOWN',
      resultUnknown: true,
      message: '发送结果待确认，请使用原消息重试',
    });
    expect(readError).toMatchObject({ code: 'REQUEST_TIMEOUT', status: 408 });
    await vi.waitFor(async () => expect((await received()).map((frame) => frame.type)).toContain('command.cancel'));
    const frames = await received();
    const snapshot = frames.find((frame) => frame.type === 'workbench.snapshot');
    const cancel = frames.find((frame) => frame.type === 'command.cancel');
    expect(cancel?.payload).toEqual({ requestId: snapshot?.requestId });
    expect(frames.filter((frame) => frame.type === 'command.cancel')).toHaveLength(1);
    // The connection itself is still alive: pongs are answered.
    expect(socket.isConnected()).toBe(true);
    expect(typeof socket.getLatencyMs()).toBe('number');
  });

  it('a stalled connection answers nothing until it is released', async () => {
    await signIn();
    await connectReady();
    await post('realtime/stall', { agentId: 'a-1001' });
    const stalled = commandChannel.request('workbench.badges', '', {}, undefined, { timeoutMs: 200, readOnly: true });
    await expect(stalled).rejects.toMatchObject({ code: 'REQUEST_TIMEOUT' });
    await post('realtime/stall', { agentId: 'a-1001', stalled: false });
    await expect(commandChannel.request('workbench.badges', '', {})).resolves.toMatchObject({
      conversationUnreadCount: expect.any(Number),
    });
  });

  it.each([
    [
      'a conflict',
      { status: 409, code: 'CONFLICT', message: '消息已被处理', messageNotSubmitted: true, data: { id: 'm-1' } },
      false,
    ],
    ['a 401', { status: 401, code: 'UNAUTHORIZED', message: '登录已失效' }, true],
  ])('an "error" frame with %s', async (_case, scripted, expires) => {
    await signIn();
    await connectReady();
    await post('realtime/command-errors', { command: 'conversation.close', times: 1, ...scripted });
    const error = await postAction('/api/ondaro/conversations/c-1/close', { clientRequestId: 'r-1' }).catch(
      (e: unknown) => e,
    );
    const { times: _times, ...expected } = { times: 1, ...scripted };
    expect(error).toMatchObject(expected);
    expect(localStorage.getItem('agent-token') === null).toBe(expires);
    expect(window.location.hash).toBe(expires ? '#/login' : '#/workbench');
  });
});
