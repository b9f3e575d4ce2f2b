import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { saveSession } from '../../session/localSession';
import { commandChannel } from '../../realtime/commandChannel';
import { FakeSocket } from '../../realtime/testing/fakeSocket';
import type { RealtimeFrame } from '../../realtime/frames';
import { ApiClient } from './index';

const COMMANDS = [
  'workbench.snapshot',
  'workbench.badges',
  'conversations.list',
  'conversation.reply_state',
  'visitors.online',
  'visitor.presence',
  'message.send',
  'agent.status.set',
  'conversation.claim',
  'conversation.close',
  'message.recall',
];

let socket: FakeSocket;
const fetchMock = vi.fn();

function advertise(capabilities: string[]): void {
  socket = new FakeSocket().open();
  commandChannel.setScope('scope', () => 'scope');
  commandChannel.attach(socket);
  commandChannel.receive(socket, { type: 'connected', data: { capabilities } });
}

/** Plays the server: answers every command frame sent so far that has no answer yet. */
async function answerAll(data: (frame: RealtimeFrame) => unknown): Promise<RealtimeFrame[]> {
  const answered: RealtimeFrame[] = [];
  for (let round = 0; round < 5; round += 1) {
    await new Promise((done) => setTimeout(done, 0));
    for (const frame of socket.frames().slice(answered.length)) {
      answered.push(frame);
      commandChannel.receive(socket, { type: 'command.result', requestId: frame.requestId, data: data(frame) });
    }
  }
  return answered;
}

beforeEach(() => {
  vi.stubEnv('VITE_ONDARO_API_BASE_URL', 'https://api.example.cn');
  localStorage.clear();
  localStorage.setItem('agent-desktop-device-id', 'desktop-test');
  saveSession('tok', { id: 'a-1', merchantId: 'm-1', name: '林晓', device: 'desktop' });
  fetchMock.mockReset();
  fetchMock.mockImplementation(async () => new Response('{"ok":true,"data":{}}'));
  vi.stubGlobal('fetch', fetchMock);
  advertise(COMMANDS.map((name) => `${name}.v1`));
});

afterEach(() => {
  commandChannel.reset();
  vi.unstubAllGlobals();
  vi.unstubAllEnvs();
  vi.useRealTimers();
});

type Case = [string, () => Promise<unknown>, Partial<RealtimeFrame>, string];

// The id "c/1" shows that commands carry raw ids, never the encoded path segment.
const cases: Case[] = [
  [
    'getWorkbenchBootstrap',
    () => ApiClient.getWorkbenchBootstrap(),
    { type: 'workbench.snapshot', conversationId: '', payload: {} },
    '工作台数据已加载',
  ],
  [
    'getWorkbenchBadges',
    () => ApiClient.getWorkbenchBadges({ force: true }),
    { type: 'workbench.badges', payload: {} },
    '角标已更新',
  ],
  [
    'listConversations',
    () => ApiClient.listConversations({ status: 'queue' }),
    { type: 'conversations.list', payload: { status: 'queue' } },
    '会话列表已加载',
  ],
  [
    'listConversationPage',
    () => ApiClient.listConversationPage({ view: 'recent', limit: 30 }),
    { type: 'conversations.list', payload: { view: 'recent', limit: 30, withTotal: true } },
    '会话列表已加载',
  ],
  [
    'getConversationReplyState',
    () => ApiClient.getConversationReplyState('c/1'),
    { type: 'conversation.reply_state', conversationId: 'c/1', payload: {} },
    '会话回复状态已加载',
  ],
  [
    'getVisitorPresence',
    () => ApiClient.getVisitorPresence('v/1'),
    { type: 'visitor.presence', payload: { visitorId: 'v/1' } },
    '访客状态已加载',
  ],
  [
    'sendConversationMessage',
    () => ApiClient.sendConversationMessage('c/1', { content: '<p>hi</p>', clientMessageId: 'm-1' }),
    {
      type: 'message.send',
      conversationId: 'c/1',
      payload: { content: '<p>hi</p>', messageType: 'text', attachmentIds: [], clientMessageId: 'm-1' },
    },
    '消息已发送',
  ],
  [
    'updateAgentStatus of this device',
    () => ApiClient.updateAgentStatus('a-1', 'busy'),
    { type: 'agent.status.set', payload: { status: 'busy' } },
    '客服状态已更新',
  ],
  [
    'claimConversation',
    () => ApiClient.claimConversation('c/1'),
    {
      type: 'conversation.claim',
      conversationId: 'c/1',
      payload: { clientRequestId: expect.stringMatching(/^action-\d+-/) },
    },
    '会话已接入',
  ],
  [
    'closeConversation',
    () => ApiClient.closeConversation('c1', { clientRequestId: 'r1' }),
    { type: 'conversation.close', payload: { clientRequestId: 'r1', requiredDeliveredMessageIds: [] } },
    '会话已关闭',
  ],
  [
    'recallConversationMessage',
    () => ApiClient.recallConversationMessage('c1', 'm/1', 'r2'),
    { type: 'message.recall', conversationId: 'c1', payload: { clientRequestId: 'r2', messageId: 'm/1' } },
    '消息已撤回',
  ],
];

describe('command-first operations when advertised', () => {
  it.each(cases)('%s', async (_name, call, frame, message) => {
    const pending = call();
    const [sent] = await answerAll(() => ({ answered: true }));
    await expect(pending).resolves.toEqual({ ok: true, message, data: { answered: true } });
    expect(sent).toMatchObject(frame);
    if (frame.payload) expect(sent?.payload).toEqual(frame.payload);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('the snapshot loop pages over the socket too', async () => {
    const pending = ApiClient.refreshVisitors();
    const frames = await answerAll((frame) =>
      (frame.payload as { after: string }).after === ''
        ? { items: [{ id: 'v1' }], nextCursor: 'c1', observedAt: 'T1' }
        : { items: [{ id: 'v2' }] },
    );
    await expect(pending).resolves.toEqual({ ok: true, data: [{ id: 'v1' }, { id: 'v2' }], observedAt: 'T1' });
    expect(frames.map((frame) => frame.payload)).toEqual([{ after: '' }, { after: 'c1' }]);
  });

  it('updateAgentStatus for another device stays on REST', async () => {
    await ApiClient.updateAgentStatus('a-1', 'busy', { clientType: 'desktop', deviceId: 'desktop-other' });
    expect(socket.sent).toHaveLength(0);
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  it('the reply state read gives up after 5 s as a read', async () => {
    vi.useFakeTimers();
    const pending = ApiClient.getConversationReplyState('c1').catch((error: unknown) => error);
    await vi.advanceTimersByTimeAsync(5000);
    await expect(pending).resolves.toMatchObject({ name: 'OndaroApiError', code: 'REQUEST_TIMEOUT', status: 408 });
  });

  it('an advertised command never falls back while the socket is down', async () => {
    socket.drop();
    commandChannel.detach(socket);
    await expect(ApiClient.sendConversationMessage('c1', { content: 'x' })).rejects.toMatchObject({
      code: 'WS_NOT_CONNECTED',
      messageNotSubmitted: true,
    });
    expect(fetchMock).not.toHaveBeenCalled();
  });
});

describe('shared reads', () => {
  beforeEach(() => advertise([]));

  it('two bootstrap reads in flight make one request', async () => {
    const [first, second] = await Promise.all([ApiClient.getWorkbenchBootstrap(), ApiClient.getWorkbenchBootstrap()]);
    expect(first).toBe(second);
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  it('system-message params share one flight whatever their order', async () => {
    await Promise.all([
      ApiClient.listSystemMessages({ limit: 1, status: 'unread' }),
      ApiClient.listSystemMessages({ status: 'unread', limit: 1 }),
      ApiClient.listSystemMessages({ limit: 30, offset: 0 }),
      ApiClient.listSystemMessages({ limit: 30, offset: 30 }),
    ]);
    expect(fetchMock).toHaveBeenCalledTimes(3);
  });

  it('a read whose sign-in changed before it started fails with "Account changed"', async () => {
    const pending = ApiClient.getWorkbenchBootstrap();
    localStorage.setItem('agent-token', 'another');
    await expect(pending).rejects.toMatchObject({ name: 'AbortError', message: 'Account changed' });
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('two identity checks in flight share one read', async () => {
    await Promise.all([ApiClient.getCurrentAgentIdentity(), ApiClient.getCurrentAgentIdentity()]);
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });
});
