// The page's origin is one the test server admits for the web client (the Vite dev server's).
// @vitest-environment-options {"url": "http://127.0.0.1:5173/"}
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiClient } from '../../web/core/api/client';
import { saveSession } from '../../web/core/session/localSession';
import { AgentSocket } from '../../web/core/realtime/agentSocket';
import type { RequestRecord, Session } from '../../testserver/src/state';
import { useTestServer } from '../support/testServer';

const api = useTestServer();
const post = (path: string, body: unknown) => api.control(path, { method: 'POST', body: JSON.stringify(body) });
const restPaths = async () => ((await api.control('requests')) as RequestRecord[]).map((request) => request.path);

interface Frame {
  type: string;
  conversationId?: string;
  data?: Record<string, unknown>;
}

/** Another connection (a colleague's, or another client of the same agent), listening for the frames it gets. */
async function colleagueSocket(
  agentId: string,
  deviceId = `desktop-${agentId}`,
): Promise<{ frames: Frame[]; close(): void }> {
  const { token } = (await post('sessions', { agentId })) as Session;
  const url = new URL('/ws/agent', api.url.replace(/^http/, 'ws'));
  url.search = new URLSearchParams({
    wireVersion: '2',
    merchantId: 'm-1001',
    agentId,
    token,
    client: 'desktop',
    deviceId,
    status: 'online',
    reconnectToken: '',
  }).toString();
  const frames: Frame[] = [];
  const socket = new WebSocket(url);
  socket.onmessage = (event) => frames.push(JSON.parse(String(event.data)) as Frame);
  await vi.waitFor(() => expect(frames.map((frame) => frame.type)).toContain('connected'));
  return { frames, close: () => socket.close() };
}

const framesOf = (frames: Frame[], type: string) => frames.filter((frame) => frame.type === type);

let socket: AgentSocket;

async function signInWith(capabilities: string[] | null): Promise<void> {
  await post('realtime/capabilities', { capabilities });
  const session = (await post('sessions', { agentId: 'a-1001' })) as Session;
  saveSession(session.token, { id: 'a-1001', merchantId: 'm-1001', name: '林晓', device: 'desktop', status: 'online' });
  socket.connect();
  await vi.waitFor(() => expect(socket.isConnected()).toBe(true));
}

beforeEach(() => {
  void api.url; // points the API base URL at the suite's server
  window.location.hash = '#/workbench';
  socket = new AgentSocket();
});

afterEach(() => socket.disconnect());

// Runs once the socket hub answers from the data set's commands (testserver/src/commands/hubHandlers.ts)
// and the data set's frames go out through setFrameSender; until then the hub answers stand-ins.
const whenWired = describe;

whenWired.each([
  ['over the socket', null],
  ['over REST', ['command.cancel.v1']],
])('a claim %s', (route, capabilities) => {
  it('claims the queued conversation and tells the colleagues', async () => {
    const colleague = await colleagueSocket('a-1002');
    await signInWith(capabilities);
    const result = await ApiClient.claimConversation('c-2003');
    expect(result).toMatchObject({
      ok: true,
      message: '会话已接入',
      data: { conversation: { id: 'c-2003', status: 'active' } },
    });
    await vi.waitFor(() =>
      expect(framesOf(colleague.frames, 'conversation.claimed')).toEqual([
        expect.objectContaining({
          conversationId: 'c-2003',
          data: expect.objectContaining({ assignedAgentId: 'a-1001' }),
        }),
      ]),
    );
    expect((await restPaths()).includes('/api/ondaro/conversations/c-2003/claim')).toBe(route === 'over REST');
    colleague.close();
  });
});

whenWired('sends and status changes reach the colleagues', () => {
  it('a message sent over the socket is stored and arrives at the agent\'s other clients as "message.new"', async () => {
    const colleague = await colleagueSocket('a-1001', 'mobile-a-1001');
    await signInWith(null);
    const sent = await ApiClient.sendConversationMessage('c-2001', {
      content: '<p>滤网<strong>半价</strong></p>',
      clientMessageId: 'message-rt-1',
    });
    expect(sent.data).toMatchObject({
      clientMessageId: 'message-rt-1',
      contentHtml: '<p>滤网<strong>半价</strong></p>',
    });
    const again = await ApiClient.sendConversationMessage('c-2001', { content: 'x', clientMessageId: 'message-rt-1' });
    expect(again.data?.id).toBe(sent.data?.id);
    const latest = await ApiClient.listMessages('c-2001', { limit: 1 });
    expect(latest.data?.[0]?.id).toBe(sent.data?.id);
    await vi.waitFor(() => expect(framesOf(colleague.frames, 'message.new')).toHaveLength(1));
    expect(framesOf(colleague.frames, 'message.new')[0]?.data).toMatchObject({
      id: sent.data?.id,
      senderType: 'agent',
    });
    colleague.close();
  });

  it('a status change of this device arrives as "presence.update"', async () => {
    const colleague = await colleagueSocket('a-1002');
    await signInWith(null);
    await expect(ApiClient.updateAgentStatus('a-1001', 'away')).resolves.toMatchObject({
      message: '客服状态已更新',
      data: { status: 'away' },
    });
    await vi.waitFor(() =>
      expect(framesOf(colleague.frames, 'presence.update').at(-1)?.data).toMatchObject({
        id: 'a-1001',
        status: 'away',
      }),
    );
    expect(await restPaths()).not.toContain('/api/ondaro/agents/a-1001/status');
    colleague.close();
  });

  it('a refused command comes back as the server said, with messageNotSubmitted', async () => {
    await signInWith(null);
    await expect(ApiClient.sendConversationMessage('c-2006', { content: 'x' })).rejects.toMatchObject({
      name: 'OndaroApiError',
      status: 403,
      code: 'FORBIDDEN',
      messageNotSubmitted: true,
    });
  });
});
