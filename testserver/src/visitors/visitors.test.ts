import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setFrameSender, type ServerFrame } from '../commands/broadcast';
import { commandHandlers } from '../commands/index';
import { ServerState } from '../state';
import { visitorBrowses, visitorDeparts, visitorInvited, visitorViewsPage } from './browsing';
import { DEFAULT_SIMULATOR, VisitorSimulator } from './simulator';
import {
  assignQueued,
  reportDelivery,
  visitorArrives,
  visitorLeaves,
  visitorRates,
  visitorWrites,
} from './visitorActions';

let state: ServerState;
let sent: { agentId: string; frame: ServerFrame; joined?: string }[];

const EVERY_AGENT = ['a-1001', 'a-1002', 'a-1003', 'a-1004', 'a-1005', 'a-1006'];

beforeEach(() => {
  state = new ServerState();
  sent = [];
  setFrameSender((agentId, frame, joined) => sent.push({ agentId, frame, joined }));
});
afterEach(() => setFrameSender(null));

const conversation = (id: string) => state.data.conversations.find((candidate) => candidate.id === id)!;
const command = (name: string, agentId: string, conversationId: string, payload: Record<string, unknown> = {}) => {
  const agent = state.data.agents.find((candidate) => candidate.id === agentId)!;
  const reply = commandHandlers[name]!({ state, agent, conversationId, payload });
  expect(reply.status).toBe(200);
};
/** Who got which frame types, in the order they went out. */
const heard = () => sent.map(({ agentId, frame }) => `${frame.type} → ${agentId}`);
const recipients = (type: string) =>
  sent
    .filter(({ frame }) => frame.type === type)
    .map(({ agentId }) => agentId)
    .sort();

describe('every change of the data set tells the agents concerned', () => {
  it.each([
    [
      'a visitor message in an assigned conversation',
      () => visitorWrites(state, 'c-2001', { messageType: 'text', content: '在吗' }),
      'message.new',
      ['a-1001'],
    ],
    [
      'a visitor message while queued',
      () => visitorWrites(state, 'c-2003', { messageType: 'text', content: '在吗' }),
      'queue.updated',
      EVERY_AGENT,
    ],
    ['a new visitor', () => visitorArrives(state, { name: '新访客' }), 'conversation.new', EVERY_AGENT],
    ['a visitor leaving the queue', () => visitorLeaves(state, 'c-2003'), 'conversation.closed', EVERY_AGENT],
    [
      'the routing assigning a queued conversation',
      () => assignQueued(state, 'c-2003', 'a-1003'),
      'conversation.assigned',
      EVERY_AGENT,
    ],
    ['a claim', () => command('conversation.claim', 'a-1002', 'c-2003'), 'conversation.claimed', EVERY_AGENT],
    ['a close', () => command('conversation.close', 'a-1001', 'c-2001'), 'conversation.closed', ['a-1001']],
    [
      'a transfer',
      () => command('conversation.transfer', 'a-1001', 'c-2001', { toAgentId: 'a-1003' }),
      'conversation.transfer',
      ['a-1001', 'a-1003'],
    ],
    [
      'a rating invitation',
      () => command('conversation.rating', 'a-1001', 'c-2001', { content: '请评价' }),
      'message.new',
      ['a-1001'],
    ],
    [
      'an agent message',
      () => command('message.send', 'a-1002', 'c-2006', { content: '好的', clientMessageId: 'k' }),
      'message.ack',
      ['a-1002'],
    ],
  ])('%s', (_name, change, type, agents) => {
    change();
    expect(recipients(type)).toEqual(agents);
  });

  it('a visitor message is stored, counted unread and carried with its conversation', () => {
    const before = conversation('c-2001').unreadCount;
    const message = visitorWrites(state, 'c-2001', {
      messageType: 'text',
      content: '发票怎么开',
      contentHtml: '<p>发票</p>',
    });
    expect(state.data.messages.at(-1)).toBe(message);
    expect(conversation('c-2001')).toMatchObject({ unreadCount: before + 1, lastVisitorMessageAt: message.sentAt });
    expect(sent[0]?.frame).toMatchObject({
      type: 'message.new',
      conversationId: 'c-2001',
      data: {
        message: { id: message.id, senderType: 'visitor', contentHtml: '<p>发票</p>' },
        conversation: { id: 'c-2001', unreadCount: before + 1, updatedAt: message.sentAt },
      },
    });
  });

  it('a queued visitor leaves: the conversation ends for the queue and the visitor goes off line', () => {
    visitorLeaves(state, 'c-2003');
    expect(conversation('c-2003')).toMatchObject({ status: 'closed', unreadCount: 0 });
    const update = sent.find(({ frame }) => frame.type === 'visitor.update');
    expect(update?.frame.data).toMatchObject({ visitorId: conversation('c-2003').visitorId, visitorStatus: 'offline' });
  });

  it("a send and its recall reach only the conversation's agent", () => {
    command('message.send', 'a-1001', 'c-2002', { content: '稍等', clientMessageId: 'r-1' });
    const messageId = state.data.messages.at(-1)!.id;
    command('message.recall', 'a-1001', 'c-2002', { messageId });
    expect(heard()).toEqual(['message.ack → a-1001', 'message.new → a-1001', 'message.recalled → a-1001']);
  });

  it('a rating needs an invitation and replaces an older one', () => {
    expect(() => visitorRates(state, 'c-2002', 5)).toThrow();
    command('conversation.rating', 'a-1001', 'c-2002', { content: '请评价' });
    visitorRates(state, 'c-2002', 4, '不错');
    visitorRates(state, 'c-2002', 5);
    expect(state.data.ratings.filter((rating) => rating.conversationId === 'c-2002')).toEqual([
      expect.objectContaining({ score: 5 }),
    ]);
    expect(sent.at(-1)?.frame).toMatchObject({
      type: 'conversation.rating',
      data: { conversationId: 'c-2002', rating: { score: 5 } },
    });
  });

  it('each delivery report raises the version of the record the message update carries', () => {
    command('message.send', 'a-1001', 'c-2002', { content: '已发货', clientMessageId: 'd-1' });
    const { id } = state.data.messages.at(-1)!;
    reportDelivery(state, id, 'accepted');
    reportDelivery(state, id, 'read');
    const updates = sent.filter(({ frame }) => frame.type === 'message.updated').map(({ frame }) => frame.data);
    expect(updates).toEqual([
      expect.objectContaining({ id, delivery: expect.objectContaining({ state: 'accepted', version: 1 }) }),
      expect.objectContaining({
        id,
        delivery: expect.objectContaining({ state: 'read', version: 2 }),
        deliveryVersion: 2,
      }),
    ]);
  });
});

describe('the visitor simulator', () => {
  const run = (seed: number, steps: number) => {
    const simulator = new VisitorSimulator(state, { ...DEFAULT_SIMULATOR, seed, maxOpen: 3, maxArrivals: 8 });
    return Array.from({ length: steps }, () => simulator.step());
  };

  it('the same seed gives the same visitors and messages', () => {
    const first = run(7, 120);
    const firstMessages = state.data.messages.map(({ messageType, content }) => [messageType, content]);
    state = new ServerState();
    expect(run(7, 120)).toEqual(first);
    expect(state.data.messages.map(({ messageType, content }) => [messageType, content])).toEqual(firstMessages);
  });

  it('visitors arrive, write every kind of message, wait, and leave, within bounds', () => {
    const simulator = new VisitorSimulator(state, { ...DEFAULT_SIMULATOR, maxOpen: 3, maxArrivals: 8 });
    const seeded = new Set(state.data.conversations.map(({ id }) => id));
    const simulated = () => state.data.conversations.filter(({ id }) => !seeded.has(id));
    for (let step = 0; step < 400; step += 1) {
      simulator.step();
      expect(simulated().filter(({ status }) => status !== 'closed').length).toBeLessThanOrEqual(3);
    }
    expect(simulator.stats.arrivals).toBe(8);
    expect(simulator.stats.departures).toBeGreaterThan(0);
    const ids = new Set(simulated().map(({ id }) => id));
    const kinds = new Set(
      state.data.messages
        .filter((message) => ids.has(message.conversationId) && message.senderType === 'visitor')
        .map((message) => (message.contentHtml ? 'rich' : message.messageType)),
    );
    expect([...kinds].sort()).toEqual(['file', 'image', 'rich', 'text', 'video', 'voice']);
    const types = new Set(sent.map(({ frame }) => frame.type));
    for (const type of [
      'conversation.new',
      'queue.updated',
      'visitor.typing',
      'conversation.closed',
      'visitor.update',
    ]) {
      expect(types).toContain(type);
    }
  });

  it.each([3, 12])('writes at most %i messages per visitor when told so, all of them when served', (perVisitor) => {
    const simulator = new VisitorSimulator(state, {
      ...DEFAULT_SIMULATOR,
      maxOpen: 3,
      maxArrivals: 6,
      messagesPerVisitor: perVisitor,
    });
    const seeded = new Set(state.data.conversations.map(({ id }) => id));
    for (let step = 0; step < 1500; step += 1) {
      const queued = state.data.conversations.find(({ id, status }) => !seeded.has(id) && status === 'queue');
      if (queued) assignQueued(state, queued.id, 'a-1002');
      simulator.step();
    }
    const written = state.data.conversations
      .filter(({ id }) => !seeded.has(id))
      .map(
        ({ id }) =>
          state.data.messages.filter((message) => message.conversationId === id && message.senderType === 'visitor')
            .length,
      );
    expect(written).toHaveLength(6);
    expect(written.every((count) => count === perVisitor)).toBe(true);
  });

  it('is paced by its timer while enabled, and stops when switched off', () => {
    vi.useFakeTimers();
    try {
      const simulator = new VisitorSimulator(state, { ...DEFAULT_SIMULATOR, enabled: true, intervalMs: 1000 });
      vi.advanceTimersByTime(15_000);
      const steps = simulator.stats.steps;
      expect(steps).toBeGreaterThanOrEqual(10);
      expect(steps).toBeLessThanOrEqual(30);
      simulator.configure({ enabled: false });
      vi.advanceTimersByTime(15_000);
      expect(simulator.stats.steps).toBe(steps);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('visitors who browse the site', () => {
  /** Every page of the online list. */
  const online = () => {
    const agent = state.data.agents.find((candidate) => candidate.id === 'a-1002')!;
    const ids: string[] = [];
    let after = '';
    do {
      const reply = commandHandlers['visitors.online']!({ state, agent, conversationId: '', payload: { after } });
      const { items, nextCursor } = (reply.body as { data: { items: { id: string }[]; nextCursor: string } }).data;
      ids.push(...items.map(({ id }) => id));
      after = nextCursor;
    } while (after);
    return ids;
  };
  const updates = () =>
    sent
      .filter(({ frame, agentId }) => frame.type === 'visitor.update' && agentId === 'a-1002')
      .map(({ frame }) => frame.data as Record<string, string>);

  it('arrive, open pages and leave, each step a "visitor.update" to every agent, timed by its own step', () => {
    const visitor = visitorBrowses(state, { name: '逛店访客', page: '/pricing' });
    visitorViewsPage(state, visitor.id, '/cart');
    visitorDeparts(state, visitor.id);
    expect(recipients('visitor.update')).toEqual([...EVERY_AGENT, ...EVERY_AGENT, ...EVERY_AGENT].sort());
    const [arrived, viewed, left] = updates();
    expect(arrived).toMatchObject({ visitorId: visitor.id, visitorStatus: 'browsing' });
    expect(viewed).toMatchObject({ visitorStatus: 'browsing', currentPage: 'https://shop.velmora.demo/cart' });
    expect(left).toMatchObject({ visitorStatus: 'offline' });
    // Each presence time is the step's own, so a list that loaded in between takes it as newer.
    const times = [arrived, viewed, left].map((update) => update!.visitorPresenceUpdatedAt!);
    expect([...times].sort()).toEqual(times);
    expect(new Set(times).size).toBe(3);
    expect(online()).not.toContain(visitor.id);
  });

  it('an invitation marks the visitor invited, still on line, and tells the agents', () => {
    const visitor = visitorBrowses(state, { name: '被邀请的访客' });
    visitorInvited(state, visitor);
    expect(updates().at(-1)).toMatchObject({ visitorId: visitor.id, visitorStatus: 'invited' });
    expect(online()).toContain(visitor.id);
  });

  it('the simulator lets visitors come, look around and go on a lane of its own', () => {
    const simulator = new VisitorSimulator(state, { ...DEFAULT_SIMULATOR, maxArrivals: 6 });
    const kinds = new Set(Array.from({ length: 200 }, () => simulator.visitStep().kind));
    expect([...kinds].sort()).toEqual(['browse', 'depart', 'idle', 'page']);
    expect(simulator.stats).toMatchObject({ visits: 6, visitsEnded: 6, steps: 0 });
    expect(simulator.stats.pageViews).toBe(12);
  });
});
