import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { WebSocket } from 'ws';
import { startTestServer, type TestServer } from '../server';
import type { Session } from '../state';

let server: TestServer;
const sockets: WebSocket[] = [];

beforeAll(async () => {
  server = await startTestServer();
});
afterAll(() => server.close());
afterEach(async () => {
  for (const socket of sockets.splice(0)) socket.close();
  await fetch(`${server.url}/__control/reset`, { method: 'POST' });
});

// eslint-disable-next-line @typescript-eslint/no-explicit-any -- the answers' data is read field by field
type AnyData = any;
interface Frame {
  type: string;
  data: AnyData;
}

async function call(method: string, path: string, body?: unknown, token?: string) {
  const response = await fetch(`${server.url}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return (await response.json()) as { ok: boolean; message: string; data: AnyData };
}

/** A signed-in agent with a socket that keeps the frames it hears. */
async function agent(agentId: string) {
  const session = (await call('POST', '/__control/sessions', { agentId })).data as Session;
  const url = new URL('/ws/agent', server.url.replace(/^http/, 'ws'));
  url.search = new URLSearchParams({
    wireVersion: '2',
    merchantId: 'm-1001',
    agentId,
    token: session.token,
    client: 'desktop',
    deviceId: `desktop-${agentId}`,
  }).toString();
  const socket = new WebSocket(url);
  sockets.push(socket);
  const frames: Frame[] = [];
  socket.on('message', (data) => frames.push(JSON.parse(String(data)) as Frame));
  await vi.waitFor(() => expect(frames[0]?.type).toBe('connected'));
  return {
    call: (method: string, path: string, body?: unknown) => call(method, path, body, session.token),
    heard: (type: string) => frames.filter((frame) => frame.type === type).map((frame) => frame.data),
  };
}

describe('offline message and ticket frames', () => {
  it('a message left through the widget reaches every agent of the merchant, unowned', async () => {
    const [one, two] = [await agent('a-1001'), await agent('a-1002')];
    const left = await call('POST', '/__control/offline-messages', {
      name: '访客甲',
      phone: '13900000000',
      content: ' 请回电 ',
    });
    expect(left.data).toMatchObject({ status: 'unread', content: '请回电' });
    for (const listener of [one, two]) {
      await vi.waitFor(() => expect(listener.heard('offline.message.new')).toHaveLength(1));
      expect(listener.heard('offline.message.new')[0]).toMatchObject({ id: left.data.id, phone: '13900000000' });
      expect(listener.heard('offline.message.new')[0].handledByAgentId).toBeUndefined();
    }
    expect((await call('POST', '/__control/offline-messages', { content: '  ' })).ok).toBe(false);
  });

  it('ticket actions send their frames to the agents concerned', async () => {
    const [one, two, three] = [await agent('a-1001'), await agent('a-1002'), await agent('a-1003')];
    const message = (await call('POST', '/__control/offline-messages', { content: '想订购' })).data;
    const created = await one.call('POST', `/api/ondaro/offline-messages/${message.id}/tickets`, {
      title: '订购跟进',
      content: '<p>想订购</p>',
      assignedAgentId: 'a-1001',
    });
    const id = created.data.id as string;
    await one.call('PATCH', `/api/ondaro/tickets/${id}/status`, { status: 'closed' });
    await one.call('POST', `/api/ondaro/tickets/${id}/comments`, { content: '已回电' });
    await one.call('PATCH', `/api/ondaro/tickets/${id}/assign`, { agentId: 'a-1002' });
    await vi.waitFor(() => expect(two.heard('ticket.assigned')).toHaveLength(1));
    const heard = (listener: typeof one) =>
      ['ticket.created', 'ticket.status.updated', 'ticket.updated', 'ticket.assigned'].map(
        (type) => listener.heard(type).length,
      );
    expect(heard(one)).toEqual([1, 1, 1, 1]);
    expect(heard(two)).toEqual([0, 0, 0, 1]);
    expect(heard(three)).toEqual([0, 0, 0, 0]);
    expect(two.heard('ticket.assigned')[0]).toMatchObject({ id, assignedAgentId: 'a-1002', status: 'closed' });
  });
});
