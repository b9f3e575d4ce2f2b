import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { WebSocket } from 'ws';
import { inflateSync } from 'node:zlib';
import { startTestServer, type TestServer } from './server';
import type { Session } from './state';

let server: TestServer;

beforeAll(async () => {
  server = await startTestServer();
});
afterAll(() => server.close());
afterEach(async () => {
  await fetch(`${server.url}/__control/reset`, { method: 'POST' });
});

interface Frame {
  type: string;
  requestId?: string;
  data?: Record<string, unknown>;
}

// eslint-disable-next-line @typescript-eslint/no-explicit-any -- the answers' data is read field by field
type AnyData = any;

async function call(method: string, path: string, body?: unknown, token?: string) {
  const response = await fetch(`${server.url}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: response.status, body: (await response.json()) as { ok: boolean; message: string; data: AnyData } };
}

const openSession = async (agentId: string) =>
  (await call('POST', '/__control/sessions', { agentId })).body.data as Session;

/** A client's socket with every frame it got and how it was closed. */
async function socketOf(session: Session, deviceId: string) {
  const url = new URL('/ws/agent', server.url.replace(/^http/, 'ws'));
  url.search = new URLSearchParams({
    wireVersion: '2',
    merchantId: 'm-1001',
    agentId: session.agentId,
    token: session.token,
    client: 'desktop',
    deviceId,
  }).toString();
  const socket = new WebSocket(url);
  const frames: Frame[] = [];
  const closed = new Promise<number>((done) => socket.on('close', (code) => done(code)));
  socket.on('message', (data) => frames.push(JSON.parse(String(data)) as Frame));
  await vi.waitFor(() => expect(frames[0]?.type).toBe('connected'));
  return { socket, frames, closed, of: (type: string) => frames.filter((frame) => frame.type === type) };
}

describe('sessions and their sockets', () => {
  it('a sign-out closes the sockets of that session only, and its token is refused afterwards', async () => {
    const session = await openSession('a-1002');
    const other = await openSession('a-1002');
    const signedOut = await socketOf(session, 'desktop-one');
    const stays = await socketOf(other, 'desktop-two');
    const beacon = { token: session.token, agentId: 'a-1002', reason: 'logout', deviceId: 'desktop-one' };
    expect((await call('POST', '/api/ondaro/auth/disconnect', beacon)).status).toBe(200);
    expect(await signedOut.closed).toBe(4401);
    expect(stays.socket.readyState).toBe(WebSocket.OPEN);
    expect((await call('GET', '/api/ondaro/auth/me', undefined, session.token)).status).toBe(401);
    stays.socket.close();
  });

  it('refuses the commands of a socket whose session has ended', async () => {
    const session = await openSession('a-1002');
    const client = await socketOf(session, 'desktop-one');
    server.state.sessions.clear(); // ended without the socket being closed yet
    client.socket.send(JSON.stringify({ type: 'workbench.badges', requestId: 'r-1', payload: {} }));
    await vi.waitFor(() => expect(client.of('error')).toHaveLength(1));
    expect(client.of('error')[0]).toMatchObject({ requestId: 'r-1', data: { status: 401, code: 'UNAUTHORIZED' } });
    client.socket.close();
  });
});

describe('presence', () => {
  it('"presence.update" reaches the agent\'s own clients and colleagues, with the load of the agent', async () => {
    const own = await openSession('a-1001');
    const desk = await socketOf(own, 'desktop-one');
    const otherWindow = await socketOf(own, 'desktop-two');
    const colleague = await socketOf(await openSession('a-1002'), 'desktop-a1002');
    const changed = await call(
      'PATCH',
      '/api/ondaro/agents/a-1001/status',
      { status: 'busy', deviceId: 'desktop-one' },
      own.token,
    );
    expect(changed.status).toBe(200);
    for (const client of [desk, otherWindow, colleague]) {
      await vi.waitFor(() => expect(client.of('presence.update')).toHaveLength(1));
      expect(client.of('presence.update')[0]?.data).toMatchObject({ id: 'a-1001', status: 'busy' });
      client.socket.close();
    }
    const active = server.state.data.conversations.filter(
      (conversation) => conversation.assignedAgentId === 'a-1001' && conversation.status === 'active',
    ).length;
    expect(active).toBeGreaterThan(0);
    expect(desk.of('presence.update')[0]?.data).toMatchObject({ active, capacity: expect.any(Number) });
  });

  it('the workbench snapshot lists every agent with active, capacity and todayCount', async () => {
    const { token } = await openSession('a-1002');
    const { presence } = (await call('GET', '/api/ondaro/workbench/bootstrap', undefined, token)).body.data;
    expect(presence.length).toBeGreaterThan(1);
    for (const entry of presence) {
      expect(entry).toMatchObject({
        active: expect.any(Number),
        capacity: expect.any(Number),
        todayCount: expect.any(Number),
      });
    }
  });
});

describe('live figures', () => {
  it('"stats.update" follows changes of the data set and stays quiet when the figures stand', async () => {
    const session = await openSession('a-1002');
    const client = await socketOf(session, 'desktop-stats');
    const before = (await call('GET', '/api/ondaro/workbench/bootstrap', undefined, session.token)).body.data.stats;
    const arrived = await call('POST', '/__control/visitors/arrive', { name: '统计访客' });
    await vi.waitFor(() => expect(client.of('stats.update')).toHaveLength(1));
    expect(client.of('stats.update')[0]?.data).toMatchObject({ queue: before.queue + 1 });
    const id = arrived.body.data.id as string;
    await call('POST', `/__control/conversations/${id}/visitor-message`, { messageType: 'text', content: '在吗' });
    await call('POST', `/__control/conversations/${id}/assign`, { agentId: 'a-1002' });
    await vi.waitFor(() => expect(client.of('stats.update')).toHaveLength(2));
    expect(client.of('stats.update')[1]?.data).toMatchObject({
      queue: before.queue,
      activeConv: before.activeConv + 1,
    });
    client.socket.close();
  });
});

describe('profile save', () => {
  it('takes the settings form and answers the agent as the profile tab reads it', async () => {
    const { token } = await openSession('a-1002');
    const form = {
      avatarUrl: `${server.url}/uploads/files/abc/a.png`,
      account: 'agent02',
      name: '周宁宁',
      role: '客服',
      lang: 'zh-CN',
    };
    const saved = await call('PATCH', '/api/ondaro/settings/profile', form, token);
    expect(saved.status).toBe(200);
    expect(saved.body.data).toMatchObject({
      avatarUrl: '/uploads/files/abc/a.png',
      agent: { name: '周宁宁', avatarUrl: '/uploads/files/abc/a.png', roleName: '客服' },
    });
    const me = (await call('GET', '/api/ondaro/auth/me', undefined, token)).body.data;
    expect(me).toMatchObject({ name: '周宁宁', avatar: '/uploads/files/abc/a.png', account: 'agent02' });
  });

  it("gives the agent's messages, old and new, the agent's current avatar", async () => {
    const { token } = await openSession('a-1002');
    const avatarUrl = '/uploads/files/abc/a.png';
    await call('PATCH', '/api/ondaro/settings/profile', { avatarUrl, name: '周宁', lang: 'zh-CN' }, token);
    const conversations = (await call('GET', '/api/ondaro/conversations?view=chat&limit=50', undefined, token)).body
      .data as AnyData[];
    const own: AnyData[] = [];
    for (const { id } of conversations) {
      const listed = await call('GET', `/api/ondaro/messages?conversationId=${id}&limit=200`, undefined, token);
      own.push(...(listed.body.data as AnyData[]).filter((message: AnyData) => message.senderId === 'a-1002'));
    }
    expect(own.length).toBeGreaterThan(0);
    expect(new Set(own.map((message: AnyData) => message.senderAvatarUrl))).toEqual(new Set([avatarUrl]));
  });

  it.each([
    ['an unknown field', { name: '周宁', theme: 'dark' }],
    ['an unknown language', { name: '周宁', lang: 'fr-FR' }],
    ['an avatar that is no web address', { name: '周宁', avatarUrl: 'javascript:alert(1)' }],
  ])('refuses %s', async (_case, body) => {
    const { token } = await openSession('a-1002');
    expect((await call('PATCH', '/api/ondaro/settings/profile', body, token)).status).toBe(400);
  });
});

/** Width, height and whether any pixel is transparent, read back from the PNG. */
function readPng(bytes: Buffer) {
  expect(bytes.subarray(1, 4).toString('ascii')).toBe('PNG');
  const width = bytes.readUInt32BE(16);
  const height = bytes.readUInt32BE(20);
  const idat = bytes.indexOf('IDAT');
  const pixels = inflateSync(bytes.subarray(idat + 4, idat + 4 + bytes.readUInt32BE(idat - 4)));
  const colours = new Set<string>();
  let transparent = false;
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      const at = y * (width * 4 + 1) + 1 + x * 4;
      if (pixels[at + 3] !== 255) transparent = true;
      colours.add(pixels.subarray(at, at + 3).toString('hex'));
    }
  }
  return { width, height, transparent, colours: colours.size };
}

describe('welcome messages', () => {
  const W = '/api/ondaro/settings/welcome-messages';
  const message = (content: string, delaySeconds: number) => ({
    id: '',
    messageType: 'message',
    content,
    delaySeconds,
  });

  it('keeps the personal list while the merchant-wide one is in force; an empty list hands over to it', async () => {
    const { token } = await openSession('a-1001');
    const mode = await call('PATCH', `${W}/mode`, { styleId: 'style-default', useMerchantDefault: true }, token);
    expect(mode.body.data).toMatchObject({ usingMerchantDefault: true, messages: [{ id: 'w-101' }, { id: 'w-102' }] });
    const saved = await call('PUT', W, { styleId: 'style-default', messages: [] }, token);
    expect(saved.body.data).toEqual({ styleId: 'style-default', messages: [], usingMerchantDefault: true });
    const personal = await call('PATCH', `${W}/mode`, { styleId: 'style-default', useMerchantDefault: false }, token);
    expect(personal.status).toBe(400);
  });

  it.each([
    ['five messages', [0, 1, 1, 1, 1].map((delay, index) => message(`<p>${index}</p>`, delay)), 'TOO_MANY_MESSAGES'],
    ['a first message that waits', [message('<p>a</p>', 3)], 'INVALID_FIELD'],
    ['a follow-up at once', [message('<p>a</p>', 0), message('<p>b</p>', 0)], 'INVALID_FIELD'],
    ['another message type', [{ ...message('<p>a</p>', 0), messageType: 'text' }], 'INVALID_FIELD'],
  ])('refuses %s', async (_name, messages, code) => {
    const { token } = await openSession('a-1001');
    const { status, body } = await call('PUT', W, { styleId: 'style-default', messages }, token);
    expect([status, (body as { code?: string }).code]).toEqual([400, code]);
  });
});

describe('avatar pictures', () => {
  it.each([
    ['the owner', '/uploads/system/default-avatars/avatar-001.webp?avatarVersion=20260630-crop20'],
    ['a default agent avatar', '/uploads/system/default-agent-avatars/agent-003.webp'],
    ['the last default agent avatar', '/uploads/system/default-agent-avatars/agent-020.webp'],
  ])('%s is a drawn picture', async (_case, path) => {
    const response = await fetch(`${server.url}${path}`);
    expect(response.status).toBe(200);
    expect(response.headers.get('content-type')).toBe('image/png');
    const png = readPng(Buffer.from(await response.arrayBuffer()));
    expect(png).toMatchObject({ width: 96, height: 96, transparent: false });
    expect(png.colours).toBeGreaterThan(2);
  });

  it('refuses avatar names outside the numbered set', async () => {
    expect((await fetch(`${server.url}/uploads/system/default-agent-avatars/agent-000.webp`)).status).toBe(404);
  });
});

describe('visitor blocks', () => {
  it('blocking and unblocking tell the conversation\'s agent with "visitor.update"', async () => {
    const session = await openSession('a-1002');
    const client = await socketOf(session, 'desktop-block');
    const blocked = await call('POST', '/api/ondaro/conversations/c-2006/block', { reason: '骚扰' }, session.token);
    expect(blocked.body.data).toMatchObject({ conversationId: 'c-2006', status: 'blocked' });
    await vi.waitFor(() =>
      expect(client.of('visitor.update').at(-1)?.data).toMatchObject({ visitorStatus: 'blocked' }),
    );
    await call('POST', '/api/ondaro/conversations/c-2006/unblock', {}, session.token);
    await vi.waitFor(() => expect(client.of('visitor.update')).toHaveLength(2));
    expect(client.of('visitor.update')[1]?.data?.visitorStatus).not.toBe('blocked');
    client.socket.close();
  });
});

describe('scripted command failures after the command ran', () => {
  it.each([
    { afterRun: 'answer', answered: 'error' },
    { afterRun: 'drop', answered: 'none' },
  ])('"$afterRun": the message is stored once, the client gets $answered', async ({ afterRun }) => {
    const session = await openSession('a-1002');
    const client = await socketOf(session, 'desktop-one');
    const conversation = server.state.data.conversations.find(
      (entry) => entry.assignedAgentId === 'a-1002' && entry.status === 'active',
    )!;
    const scripted = { command: 'message.send', times: 1, afterRun, code: 'WS_RESULT_UNKNOWN' };
    expect((await call('POST', '/__control/realtime/command-errors', scripted)).status).toBe(200);
    const payload = { content: '已执行', messageType: 'text', clientMessageId: `k-${afterRun}` };
    client.socket.send(
      JSON.stringify({ type: 'message.send', requestId: 'r-1', conversationId: conversation.id, payload }),
    );
    if (afterRun === 'drop') await client.closed;
    else await vi.waitFor(() => expect(client.of('error')[0]).toMatchObject({ data: { code: 'WS_RESULT_UNKNOWN' } }));
    const stored = server.state.data.messages.filter((message) => message.clientMessageId === `k-${afterRun}`);
    expect(stored).toHaveLength(1);
    expect(client.of('command.result')).toHaveLength(0);
    client.socket.close();
  });

  it('refuses an unknown afterRun', async () => {
    const reply = await call('POST', '/__control/realtime/command-errors', {
      command: 'message.send',
      afterRun: 'later',
    });
    expect(reply.status).toBe(400);
  });
});

describe('quick-reply limits', () => {
  const G = '/api/ondaro/quick-reply-groups';
  const Q = '/api/ondaro/quick-replies';
  const reply = (fields: Record<string, unknown>) => ({
    scope: 'personal',
    title: '欢迎',
    contentHtml: '<p>您好</p>',
    ...fields,
  });

  it.each([
    ['the largest sort order a reply editor allows', Q, reply({ sortOrder: 999_999 }), 200],
    ['a reply sort order past it', Q, reply({ sortOrder: 1_000_000 }), 400],
    ['a reply title of 100 characters', Q, reply({ title: '题'.repeat(100) }), 200],
    ['a reply title of 101 characters', Q, reply({ title: '题'.repeat(101) }), 400],
    [
      'the largest sort order a category editor allows',
      G,
      { scope: 'personal', name: '售前', sortOrder: 999_999 },
      200,
    ],
    ['a category name of 50 characters', G, { scope: 'personal', name: '类'.repeat(50) }, 200],
    ['a category name of 51 characters', G, { scope: 'personal', name: '类'.repeat(51) }, 400],
  ])('%s: %s', async (_name, path, body, status) => {
    const { token } = await openSession('a-1002');
    expect((await call('POST', path, body, token)).status).toBe(status);
  });

  it.each([
    [999_999, { importedCount: 1, failedRows: [] }],
    [
      1_000_000,
      { importedCount: 0, failedRows: [{ rowNumber: 2, field: 'sortOrder', error: '排序须为 0 到 999999 的整数' }] },
    ],
  ])('an imported row with sort order %d', async (sortOrder, answer) => {
    const { token } = await openSession('a-1002');
    const rows = [{ rowNumber: 2, title: '欢迎', content: '您好', sortOrder }];
    expect((await call('POST', `${Q}/import`, { rows }, token)).body.data).toMatchObject(answer);
  });
});

describe('what the workbench sends', () => {
  it('takes an empty rating invitation and visitor names as long as the rename dialog allows', async () => {
    const { token } = await openSession('a-1002');
    const invited = await call('POST', '/api/ondaro/conversations/c-2006/rating', { content: '' }, token);
    expect(invited.status).toBe(200);
    expect(invited.body.data).toMatchObject({ conversationId: 'c-2006', messageType: 'rating_invite' });
    expect(invited.body.data.content ?? '').toBe('');
    const { visitorId } = (await call('GET', '/api/ondaro/conversations/c-2006', undefined, token)).body.data;
    const rename = (name: string) => call('PATCH', `/api/ondaro/visitors/${visitorId}/name`, { name }, token);
    expect((await rename('名'.repeat(101))).status).toBe(400);
    expect((await rename('名'.repeat(100))).status).toBe(200);
    const renamed = (await call('GET', '/api/ondaro/conversations/c-2006', undefined, token)).body.data;
    expect(renamed).toMatchObject({
      visitorDisplayName: '名'.repeat(100),
      visitor: { visitorDisplayName: '名'.repeat(100) },
    });
  });
});
