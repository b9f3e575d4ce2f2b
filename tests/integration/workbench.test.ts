// The page's origin is one the test server admits for the web client (the Vite dev server's).
// @vitest-environment-options {"url": "http://127.0.0.1:5173/"}
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiClient } from '../../web/core/api/client';
import { saveSession } from '../../web/core/session/localSession';
import { AgentSocket } from '../../web/core/realtime/agentSocket';
import { conversationTabQuery } from '../../web/pages/Workbench/model/conversationTabs';
import type { WorkbenchTab } from '../../web/pages/Workbench/model/conversationTypes';
import type { ConnectionInfo } from '../../testserver/src/realtime/hub';
import type { Session } from '../../testserver/src/state';
import type { SimulatorAction } from '../../testserver/src/visitors/simulator';
import { useTestServer } from '../support/testServer';

const api = useTestServer();
const post = (path: string, body: unknown = {}) => api.control(path, { method: 'POST', body: JSON.stringify(body) });

interface Frame {
  type: string;
  conversationId?: string;
  [key: string]: unknown;
}

let socket: AgentSocket;
let frames: Frame[];
const WORKBENCH_FRAMES = [
  'conversation.new',
  'conversation.assigned',
  'queue.updated',
  'conversation.claimed',
  'conversation.closed',
  'conversation.transfer',
  'conversation.rating',
  'message.new',
  'message.updated',
  'message.recalled',
  'message.ack',
  'visitor.typing',
  'visitor.update',
];
const framesOf = (type: string) => frames.filter((frame) => frame.type === type);

/** Signs in (the merchant's owner, unless another agent is named) and listens to the workbench frames. */
async function signIn(capabilities: string[] | null = null, agentId = 'a-1001'): Promise<void> {
  await post('realtime/capabilities', { capabilities });
  const session = (await post('sessions', { agentId })) as Session;
  saveSession(session.token, { id: agentId, merchantId: 'm-1001', name: '坐席', device: 'desktop', status: 'online' });
  frames = [];
  for (const type of WORKBENCH_FRAMES) socket.on(type, (value) => frames.push({ ...(value as Frame), type }));
  socket.connect();
  await vi.waitFor(() => expect(socket.isConnected()).toBe(true));
}

/** A REST call of another agent, as its own client makes it. */
async function asColleague(agentId: string, path: string, body: unknown = {}) {
  const { token } = (await post('sessions', { agentId })) as Session;
  const response = await fetch(`${api.url}/api/ondaro${path}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: JSON.stringify(body),
  });
  expect(response.status).toBe(200);
}

beforeEach(() => {
  void api.url; // points the API base URL at the suite's server
  window.location.hash = '#/workbench';
  socket = new AgentSocket();
});
afterEach(() => socket.disconnect());

describe.each([
  ['over the socket', null],
  ['over REST', ['command.cancel.v1']],
])('the workbench reads %s', (_route, capabilities) => {
  it.each<WorkbenchTab>(['mine', 'queue', 'recent'])('the %s tab pages through its list without gaps', async (tab) => {
    await signIn(capabilities);
    const query = { ...conversationTabQuery(tab, 'a-1001')!, limit: 2 };
    const ids: string[] = [];
    let total = Infinity;
    for (let offset = 0; offset < total; offset += 2) {
      const page = (await ApiClient.listConversationPage({ ...query, offset })).data!;
      expect(page).toMatchObject({ offset, limit: 2 });
      total = page.total!;
      ids.push(...page.items!.map((item) => item.id!));
      expect(page.items!.length).toBe(Math.min(2, total - offset));
    }
    expect(total).toBeGreaterThan(1);
    expect(new Set(ids).size).toBe(total);
  });

  it('a scripted delay holds one tab back while another answers, and the held read can be aborted', async () => {
    await signIn(capabilities);
    if (capabilities) {
      await post('overrides', { path: '/api/ondaro/conversations', query: { view: 'chat' }, delayMs: 30000, times: 1 });
    } else {
      await post('realtime/command-delays', { command: 'conversations.list', match: { view: 'chat' }, delayMs: 30000 });
    }
    const abort = new AbortController();
    let mine = 'pending';
    const held = ApiClient.listConversationPage(
      { ...conversationTabQuery('mine', 'a-1001')! },
      { signal: abort.signal },
    ).then(
      () => (mine = 'answered'),
      () => (mine = 'aborted'),
    );
    const queue = await ApiClient.listConversationPage({ ...conversationTabQuery('queue', 'a-1001')! });
    expect(queue.data?.items?.length).toBeGreaterThan(0);
    expect(mine).toBe('pending');
    abort.abort();
    await held;
    expect(mine).toBe('aborted');
  });
});

describe('single conversations, for an agent who is not the owner', () => {
  it.each([
    ['a queued one', 'c-2003', 200],
    ['its own', 'c-2007', 200],
    ["another agent's", 'c-2001', 403],
    ['an unknown one', 'c-9999', 404],
  ])('a lookup of %s answers %s', async (_name, id, status) => {
    await signIn(['command.cancel.v1'], 'a-1003');
    const read = ApiClient.getConversation(id);
    if (status === 200) expect((await read).data).toMatchObject({ id });
    else await expect(read).rejects.toMatchObject({ status });
  });

  it('a join counts for a visible conversation only, and typing previews reach the joined views', async () => {
    await signIn(null, 'a-1003');
    socket.joinConversation('c-2007');
    socket.joinConversation('c-2001');
    await vi.waitFor(async () => {
      const [connection] = (await api.control('realtime/connections')) as ConnectionInfo[];
      expect(connection?.joined).toEqual(['c-2007']);
    });
    await post('conversations/c-2003/visitor-typing', { content: '没有加入' });
    await post('conversations/c-2007/visitor-typing', { content: '正在输入' });
    await vi.waitFor(() => expect(framesOf('visitor.typing')).toHaveLength(1));
    expect(framesOf('visitor.typing')[0]).toMatchObject({
      conversationId: 'c-2007',
      content: '正在输入',
      isTyping: true,
    });
  });
});

describe('frames come from changes of the data set', () => {
  it('a new visitor queues, writes, is claimed by a colleague, and leaves the queue for this agent', async () => {
    await signIn();
    const arrived = (await post('visitors/arrive', { name: '新访客' })) as { id: string };
    await vi.waitFor(() => expect(framesOf('conversation.new')).toHaveLength(1));
    expect(framesOf('conversation.new')[0]).toMatchObject({ id: arrived.id, status: 'queue' });

    await post(`conversations/${arrived.id}/visitor-message`, { messageType: 'text', content: '有人吗' });
    await vi.waitFor(() => expect(framesOf('queue.updated')).toHaveLength(1));
    expect(framesOf('queue.updated')[0]).toMatchObject({
      id: arrived.id,
      unreadCount: 1,
      lastMessage: { content: '有人吗' },
    });
    expect(framesOf('message.new')).toEqual([]);

    await asColleague('a-1002', `/conversations/${arrived.id}/claim`);
    await vi.waitFor(() => expect(framesOf('conversation.claimed')).toHaveLength(1));
    expect(framesOf('conversation.claimed')[0]).toMatchObject({
      id: arrived.id,
      status: 'active',
      assignedAgentId: 'a-1002',
    });

    // From now on the conversation is the colleague's: its messages no longer reach this agent.
    await post(`conversations/${arrived.id}/visitor-message`, { messageType: 'text', content: '你好' });
    await post('conversations/c-2001/visitor-message', { messageType: 'text', content: '还在吗' });
    await vi.waitFor(() => expect(framesOf('message.new')).toHaveLength(1));
    expect(framesOf('message.new')[0]).toMatchObject({
      conversationId: 'c-2001',
      message: { senderType: 'visitor', content: '还在吗' },
      conversation: { id: 'c-2001', assignedAgentId: 'a-1001' },
    });
  });

  it('a transfer to this agent and a delivery report of its message reach it', async () => {
    await signIn();
    await asColleague('a-1002', '/conversations/c-2006/transfer', { toAgentId: 'a-1001' });
    await vi.waitFor(() => expect(framesOf('conversation.transfer')).toHaveLength(1));
    expect(framesOf('conversation.transfer')[0]).toMatchObject({
      conversationId: 'c-2006',
      transfer: { fromAgentId: 'a-1002', toAgentId: 'a-1001' },
      conversation: { assignedAgentId: 'a-1001' },
    });
    const sent = await ApiClient.sendConversationMessage('c-2006', { content: '您好', clientMessageId: 'wb-1' });
    await post(`messages/${sent.data!.id}/delivery`, { state: 'received' });
    await vi.waitFor(() => expect(framesOf('message.updated')).toHaveLength(1));
    expect(framesOf('message.updated')[0]).toMatchObject({
      id: sent.data!.id,
      delivery: { state: 'received', version: 1 },
    });
    expect(framesOf('message.ack')).toEqual([
      expect.objectContaining({ messageId: sent.data!.id, clientMessageId: 'wb-1' }),
    ]);
  });

  it('the simulator is off until switched on, and its steps reach the socket as frames', async () => {
    await signIn();
    expect(await api.control('simulator')).toMatchObject({ settings: { enabled: false }, stats: { steps: 0 } });
    await post('simulator', { seed: 11, maxOpen: 2 });
    const { actions } = (await post('simulator/step', { count: 40 })) as { actions: SimulatorAction[] };
    const arrivals = actions.filter((action) => action.kind === 'arrive').map((action) => action.conversationId);
    expect(arrivals.length).toBeGreaterThan(0);
    await vi.waitFor(() => expect(framesOf('conversation.new').map((frame) => frame.id)).toEqual(arrivals));
    expect(framesOf('queue.updated').length).toBeGreaterThan(0);
  });
});
