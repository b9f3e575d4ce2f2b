import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AgentProfile } from '../api/agentProfile';
import { PROFILE_KEY, saveSession } from '../session/localSession';
import { AgentSocket } from './agentSocket';
import { CommandChannel } from './commandChannel';
import { fakeSockets, type FakeSocket } from './testing/fakeSocket';

const NOW = Date.UTC(2026, 0, 5, 8, 0, 0);
const profile = (extra: Partial<AgentProfile> = {}): AgentProfile => ({
  id: 'a-1',
  merchantId: 'm-1',
  name: '林晓',
  device: 'desktop',
  status: 'busy',
  ...extra,
});

let sockets: ReturnType<typeof fakeSockets>;
let channel: CommandChannel;
let agent: AgentSocket;

function storeProfile(extra: Partial<AgentProfile>): void {
  localStorage.setItem(PROFILE_KEY, JSON.stringify(profile(extra)));
}

/** Connects and lets the fake server say "connected". */
function connectReady(capabilities: string[] = ['message.send.v1'], reconnectToken = 'rt-1'): FakeSocket {
  agent.connect();
  const socket = sockets.last.open();
  socket.push({ type: 'connected', reconnectToken, data: { capabilities } });
  return socket;
}

const framesOfType = (socket: FakeSocket, type: string) => socket.frames().filter((frame) => frame.type === type);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  vi.stubEnv('VITE_ONDARO_API_BASE_URL', 'https://api.example.cn:8443/base/');
  localStorage.clear();
  localStorage.setItem('agent-desktop-device-id', 'desktop-test');
  saveSession('tok-1', profile());
  sockets = fakeSockets();
  channel = new CommandChannel();
  agent = new AgentSocket({ channel, createSocket: sockets.create });
});

afterEach(() => {
  agent.disconnect();
  vi.useRealTimers();
  vi.unstubAllEnvs();
  vi.restoreAllMocks();
});

describe('socket address', () => {
  it.each([
    [
      'https://api.example.cn:8443/base/',
      {},
      'wss://api.example.cn:8443/ws/agent?wireVersion=2&merchantId=m-1&agentId=a-1&token=tok-1&client=desktop&deviceId=desktop-test&status=busy&reconnectToken=',
    ],
    [
      'http://127.0.0.1:8787',
      { status: '' },
      'ws://127.0.0.1:8787/ws/agent?wireVersion=2&merchantId=m-1&agentId=a-1&token=tok-1&client=desktop&deviceId=desktop-test&status=online&reconnectToken=',
    ],
  ])('%s gives the socket address with its query in order', (base, extra, expected) => {
    vi.stubEnv('VITE_ONDARO_API_BASE_URL', base);
    storeProfile(extra);
    agent.connect();
    expect(sockets.last.url).toBe(expected);
  });

  it('comes back with the reconnect token of the last "connected" frame', () => {
    connectReady(['x.v1'], 'rt-42').drop();
    vi.advanceTimersByTime(800);
    expect(new URL(sockets.last.url).searchParams.get('reconnectToken')).toBe('rt-42');
  });

  it.each([
    ['no token', () => localStorage.removeItem('agent-token')],
    ['no merchant', () => storeProfile({ merchantId: '' })],
    ['realtime disabled', () => storeProfile({ realtimeDisabled: true })],
  ])('opens no socket with %s', (_case, change) => {
    change();
    agent.connect();
    expect(sockets.sockets).toHaveLength(0);
  });

  it('opens one socket while one is opening or open', () => {
    agent.connect();
    agent.connect();
    sockets.last.open();
    agent.connect();
    expect(sockets.sockets).toHaveLength(1);
  });
});

describe('frames handed to listeners', () => {
  it('turns the "connected" frame into one local "connected" true and a first ping', () => {
    const connected = vi.fn();
    agent.on('connected', connected);
    const socket = connectReady();
    expect(socket.frames()).toEqual([
      { type: 'latency.ping', requestId: `latency-${NOW}`, payload: { clientSentAt: NOW } },
    ]);
    socket.push({ type: 'connected', data: { capabilities: [] } });
    expect(connected.mock.calls).toEqual([[true]]);
    expect(agent.isConnected()).toBe(true);
  });

  it.each([
    ['a list in data', { type: 'presence.update', data: [{ id: 'a-2' }] }, [{ id: 'a-2' }]],
    ['a text payload', { type: 'presence.update', payload: 'x' }, 'x'],
    [
      'a record in payload',
      { type: 'presence.update', payload: { a: 1, emittedAt: 'inner' }, emittedAt: '2026-01-05T08:00:00.123456789Z' },
      {
        type: 'presence.update',
        payload: { a: 1, emittedAt: 'inner' },
        a: 1,
        emittedAt: '2026-01-05T08:00:00.123456789Z',
        clientReceivedAt: new Date(NOW).toISOString(),
      },
    ],
    [
      'no record at all',
      { type: 'presence.update', emittedAt: 'e' },
      { type: 'presence.update', emittedAt: 'e', clientReceivedAt: new Date(NOW).toISOString() },
    ],
  ])('%s', (_case, frame, expected) => {
    const listener = vi.fn();
    agent.on('presence.update', listener);
    connectReady().push(frame);
    expect(listener.mock.calls).toEqual([[expected]]);
  });

  it('drops a message that is not a JSON frame', () => {
    const listener = vi.fn();
    agent.on('undefined', listener);
    const socket = connectReady();
    for (const text of ['{not json', '42', '{"no":"type"}']) socket.push(text);
    expect(listener).not.toHaveBeenCalled();
    expect(agent.isConnected()).toBe(true);
  });

  it('a throwing listener does not keep the next ones from the frame, and is reported', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const seen: string[] = [];
    for (const name of ['first', 'faulty', 'third']) {
      agent.on('message.new', () => {
        if (name === 'faulty') throw new Error('listener broke');
        seen.push(name);
      });
      agent.on('connected', () => {
        if (name === 'faulty') throw new Error('listener broke');
        seen.push(`${name}:connected`);
      });
    }
    connectReady().push({ type: 'message.new', data: { id: 'm-1' } });
    expect(seen).toEqual(['first:connected', 'third:connected', 'first', 'third']);
    expect(error).toHaveBeenCalledTimes(2);
  });

  it('off and the returned remover each drop one registration', () => {
    const listener = vi.fn();
    const remove = agent.on('message.new', listener);
    agent.on('message.new', listener);
    remove();
    const socket = connectReady();
    socket.push({ type: 'message.new', data: {} });
    agent.off('message.new', listener);
    socket.push({ type: 'message.new', data: {} });
    expect(listener).toHaveBeenCalledTimes(1);
  });
});

describe('heartbeat', () => {
  const pong = (socket: FakeSocket, requestId = framesOfType(socket, 'latency.ping').at(-1)?.requestId) =>
    socket.push({ type: 'latency.pong', requestId });

  it('measures the round trip of the pong to the outstanding ping', () => {
    const latency = vi.fn();
    agent.on('latency.update', latency);
    const socket = connectReady();
    vi.advanceTimersByTime(35);
    pong(socket, 'latency-0');
    expect(agent.getLatencyMs()).toBeUndefined();
    pong(socket);
    expect(agent.getLatencyMs()).toBe(35);
    expect(latency.mock.calls).toEqual([[35]]);
  });

  it.each([
    ['no pong at all', [], 14000],
    ['a pong for the first ping only', [100], 24000],
    ['a pong 5 s late, which counts as a miss', [5000], 14000],
  ])('%s: given up 4 s after the second ping in a row unanswered', (_case, pongsAt, givenUpAt) => {
    const socket = connectReady();
    let elapsed = 0;
    for (const at of pongsAt) {
      vi.advanceTimersByTime(at - elapsed);
      elapsed = at;
      pong(socket);
    }
    vi.advanceTimersByTime(givenUpAt - 1 - elapsed);
    expect(socket.closedWith).toBeUndefined();
    vi.advanceTimersByTime(1);
    expect(socket.closedWith).toEqual({ code: 4000, reason: 'heartbeat_timeout' });
    expect(agent.isConnected()).toBe(false);
    expect(agent.getLatencyMs()).toBeUndefined();
    vi.advanceTimersByTime(800);
    expect(sockets.sockets).toHaveLength(2);
  });

  it('a ping that cannot be sent forces a reconnect and is never queued', () => {
    const connected = vi.fn();
    agent.on('connected', connected);
    agent.connect();
    const socket = sockets.last.open();
    socket.failSends = true;
    socket.push({ type: 'connected', data: { capabilities: [] } });
    expect(socket.closedWith).toEqual({ code: 4000, reason: 'heartbeat_send_failed' });
    expect(connected).not.toHaveBeenCalled();
    vi.advanceTimersByTime(800);
    const next = sockets.last.open();
    next.push({ type: 'connected', data: { capabilities: [] } });
    expect(next.frames().map((frame) => frame.type)).toEqual(['latency.ping']);
  });

  it('sends one ping every 10 s while pongs come back', () => {
    const socket = connectReady();
    for (let i = 0; i < 3; i += 1) {
      pong(socket);
      vi.advanceTimersByTime(10000);
    }
    expect(framesOfType(socket, 'latency.ping').map((frame) => frame.requestId)).toEqual(
      [0, 10000, 20000, 30000].map((offset) => `latency-${NOW + offset}`),
    );
  });
});

describe('reconnect', () => {
  it('waits 0.8, 1.6, 3.2, 6.4, 12.8, 15, 15 s, and from 0.8 s again after "connected"', () => {
    agent.connect();
    for (const delay of [800, 1600, 3200, 6400, 12800, 15000, 15000]) {
      const opened = sockets.sockets.length;
      sockets.last.drop();
      vi.advanceTimersByTime(delay - 1);
      expect(sockets.sockets).toHaveLength(opened);
      vi.advanceTimersByTime(1);
      expect(sockets.sockets).toHaveLength(opened + 1);
    }
    connectReady().drop();
    vi.advanceTimersByTime(800);
    expect(sockets.sockets).toHaveLength(9);
  });

  it('disconnect keeps the attempt count', () => {
    agent.connect();
    sockets.last.drop();
    vi.advanceTimersByTime(800);
    sockets.last.drop();
    agent.disconnect();
    vi.advanceTimersByTime(60000);
    expect(sockets.sockets).toHaveLength(2);
    agent.connect();
    sockets.last.drop();
    vi.advanceTimersByTime(3199);
    expect(sockets.sockets).toHaveLength(3);
    vi.advanceTimersByTime(1);
    expect(sockets.sockets).toHaveLength(4);
  });

  it.each([
    [{ status: 'offline', realtimeDisabled: true }, 1],
    [{ status: 'offline' }, 2],
    [{ realtimeDisabled: true }, 1],
  ])('a profile %o ends with %s socket(s)', (extra, count) => {
    connectReady();
    storeProfile(extra);
    sockets.last.drop();
    vi.advanceTimersByTime(60000);
    expect(sockets.sockets).toHaveLength(count);
  });

  it('a socket error closes with 4000 and keeps the commands, which fail until "connected"', async () => {
    const socket = connectReady(['message.send.v1']);
    socket.fail();
    expect(socket.closedWith).toEqual({ code: 4000, reason: 'socket_error' });
    await expect(channel.request('message.send', 'c-1', {})).rejects.toMatchObject({ code: 'WS_NOT_CONNECTED' });
    vi.advanceTimersByTime(800);
    sockets.last.open().push({ type: 'connected', data: { capabilities: ['message.send.v1'] } });
    const sent = channel.request('message.send', 'c-1', {});
    expect(sent).toBeInstanceOf(Promise);
    agent.disconnect();
    await expect(sent).rejects.toMatchObject({ code: 'WS_RESULT_UNKNOWN' });
    expect(channel.request('message.send', 'c-1', {})).toBeUndefined();
  });

  it('a callback of a replaced socket does nothing', () => {
    const first = connectReady();
    first.fail();
    vi.advanceTimersByTime(800);
    const second = sockets.last.open();
    first.push({ type: 'connected', data: { capabilities: [] } });
    first.drop();
    expect(agent.isConnected()).toBe(false);
    second.push({ type: 'connected', data: { capabilities: [] } });
    expect(agent.isConnected()).toBe(true);
    expect(sockets.sockets).toHaveLength(2);
  });
});

describe('sending and the offline queue', () => {
  it('stamps a fresh requestId as the last field', () => {
    const socket = connectReady();
    vi.advanceTimersByTime(7);
    expect(agent.send({ type: 'custom', requestId: 'mine', conversationId: 'c-1' })).toBe(true);
    const sent = JSON.parse(socket.sent.at(-1)!) as Record<string, unknown>;
    expect(Object.keys(sent)).toEqual(['type', 'conversationId', 'requestId']);
    expect(sent.requestId).toBe(String(NOW + 7));
  });

  it('keeps the newest join per conversation, at most 20, and sends them after "connected"', () => {
    agent.joinConversation('c-1');
    for (let i = 1; i <= 21; i += 1) agent.joinConversation(`c-${i}`);
    expect(agent.sendAgentTyping('c-1', 'hello')).toBe(false);
    expect(sockets.sockets).toHaveLength(1);
    sockets.last.open().push({ type: 'connected', data: { capabilities: [] } });
    const joins = framesOfType(sockets.last, 'conversation.join');
    expect(joins.map((frame) => frame.conversationId)).toEqual(Array.from({ length: 20 }, (_, i) => `c-${i + 2}`));
    expect(joins[0]).toEqual({
      type: 'conversation.join',
      merchantId: 'm-1',
      agentId: 'a-1',
      conversationId: 'c-2',
      requestId: String(NOW),
    });
    expect(framesOfType(sockets.last, 'agent.typing')).toHaveLength(0);
  });

  it('a typing frame while down is dropped, but connect is still called', () => {
    agent.disconnect();
    expect(agent.sendAgentTyping('c-1', 'hi')).toBe(false);
    expect(sockets.sockets).toHaveLength(1);
  });

  it('cuts the typing preview to 500 code points', () => {
    const socket = connectReady();
    expect(agent.sendAgentTyping('c-1', '😀'.repeat(501))).toBe(true);
    expect(agent.sendAgentTyping('c-1', '  ')).toBe(true);
    const [full, blank] = framesOfType(socket, 'agent.typing').map((frame) => frame.payload as Record<string, unknown>);
    expect(Array.from(full!.content as string)).toHaveLength(500);
    expect(full).toMatchObject({ isTyping: true, updatedAt: new Date(NOW).toISOString() });
    expect(blank).toMatchObject({ content: '  ', isTyping: false });
  });

  it('a send that throws queues a join and forces a reconnect', () => {
    const socket = connectReady();
    socket.failSends = true;
    agent.joinConversation('c-7');
    expect(socket.closedWith).toEqual({ code: 4000, reason: 'event_send_failed' });
    vi.advanceTimersByTime(800);
    sockets.last.open().push({ type: 'connected', data: { capabilities: [] } });
    expect(framesOfType(sockets.last, 'conversation.join').map((frame) => frame.conversationId)).toEqual(['c-7']);
  });
});

describe('identity and closing', () => {
  it('another identity in storage closes the socket with "identity_changed" on its next frame', async () => {
    const connected = vi.fn();
    agent.on('connected', connected);
    const socket = connectReady(['message.send.v1']);
    storeProfile({ id: 'a-2' });
    socket.push({ type: 'message.new', data: {} });
    expect(socket.closedWith).toEqual({ code: 1000, reason: 'identity_changed' });
    expect(connected.mock.calls).toEqual([[true], [false]]);
    await expect(channel.request('message.send', '', {})).rejects.toMatchObject({ code: 'WS_IDENTITY_CHANGED' });
    expect(agent.send({ type: 'conversation.join', conversationId: 'c-1' })).toBe(false);
    vi.advanceTimersByTime(60000);
    expect(sockets.sockets).toHaveLength(2); // the send above asked for a connection of the new identity
    expect(new URL(sockets.last.url).searchParams.get('agentId')).toBe('a-2');
    expect(new URL(sockets.last.url).searchParams.get('reconnectToken')).toBe('');
  });

  it('connect for a new identity replaces the socket, closed without code or reason', () => {
    const socket = connectReady();
    saveSession('tok-2', profile({ id: 'a-3' }));
    agent.connect();
    expect(socket.closedWith).toEqual({ code: undefined, reason: undefined });
    expect(new URL(sockets.last.url).searchParams.get('token')).toBe('tok-2');
  });

  it('sends one sign-out beacon per connection', () => {
    const beacon = vi.fn(() => true);
    vi.stubGlobal('navigator', { ...navigator, sendBeacon: beacon });
    const socket = connectReady();
    agent.disconnect('logout');
    agent.disconnect('logout');
    expect(socket.closedWith).toEqual({ code: 1000, reason: 'logout' });
    expect(beacon).toHaveBeenCalledTimes(1);
    connectReady();
    agent.disconnect('logout');
    expect(beacon).toHaveBeenCalledTimes(2);
    vi.unstubAllGlobals();
  });
});
