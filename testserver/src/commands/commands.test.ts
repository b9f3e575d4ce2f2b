import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { CommandFailure } from '../realtime/commands';
import { ServerState } from '../state';
import { setFrameSender, type ServerFrame } from './broadcast';
import { hubCommandHandlers } from './hubHandlers';
import { commandHandlers, type CommandContext } from './index';

let state: ServerState;
let sent: [string, ServerFrame][];

const as = (agentId: string, conversationId: string, payload: Record<string, unknown> = {}): CommandContext => {
  const agent = state.data.agents.find((candidate) => candidate.id === agentId);
  if (!agent) throw new Error(agentId);
  return { state, agent, conversationId, payload, deviceId: `desktop-${agentId}` };
};

beforeEach(() => {
  state = new ServerState();
  sent = [];
  setFrameSender((agentId, frame) => sent.push([agentId, frame]));
});

afterEach(() => setFrameSender(null));

describe('command answers of the data set', () => {
  it('a claim takes the queued conversation and tells every agent of the queue, its own clients too', () => {
    const reply = commandHandlers['conversation.claim']!(as('a-1002', 'c-2003', { clientRequestId: 'action-1' }));
    expect(reply.status).toBe(200);
    expect(state.data.conversations.find((conversation) => conversation.id === 'c-2003')).toMatchObject({
      status: 'active',
      assignedAgentId: 'a-1002',
    });
    const claimed = sent.filter(([, frame]) => frame.type === 'conversation.claimed').map(([agentId]) => agentId);
    expect(claimed.sort()).toEqual(['a-1001', 'a-1002', 'a-1003', 'a-1004', 'a-1005', 'a-1006']);
  });

  it('a send stores the message once per clientMessageId', () => {
    const payload = { content: '你好', messageType: 'text', attachmentIds: [], clientMessageId: 'message-1' };
    const first = commandHandlers['message.send']!(as('a-1001', 'c-2001', payload));
    const second = commandHandlers['message.send']!(as('a-1001', 'c-2001', payload));
    expect(second.body).toEqual(first.body);
    expect(state.data.messages.filter((message) => message.clientMessageId === 'message-1')).toHaveLength(1);
    // Only the conversation's agent hears of it, once; its other clients follow from there.
    expect(sent.filter(([, frame]) => frame.type === 'message.new').map(([agentId]) => agentId)).toEqual(['a-1001']);
  });

  it('a text over the part length goes out in parts, and a repeat answers the same parts', () => {
    state.data.runtime.replyPartLength = 4;
    const payload = { content: '一二三四五六', messageType: 'text', attachmentIds: [], clientMessageId: 'message-2' };
    const first = commandHandlers['message.send']!(as('a-1001', 'c-2001', payload));
    const second = commandHandlers['message.send']!(as('a-1001', 'c-2001', payload));
    expect(second.body).toEqual(first.body);
    const data = (first.body as { data: { batchMessages: { clientMessageId: string; content: string }[] } }).data;
    expect(data).toMatchObject({ batchExpectedTotal: 2, batchCompleted: true });
    expect(data.batchMessages.map((part) => [part.clientMessageId, part.content])).toEqual([
      ['message-2:part:1', '一二三四'],
      ['message-2:part:2', '五六'],
    ]);
  });

  it('a status change sets the device of the connection', () => {
    commandHandlers['agent.status.set']!(as('a-1004', '', { status: 'busy' }));
    expect(state.data.agents.find((agent) => agent.id === 'a-1004')?.clients).toEqual([
      { clientType: 'desktop', deviceId: 'desktop-a-1004', status: 'busy' },
    ]);
    expect(sent.some(([, frame]) => frame.type === 'presence.update')).toBe(true);
  });

  it.each([
    ['message.send', 'c-2001', { content: '' }, 400, 'MISSING_FIELD'],
    ['conversation.transfer', 'c-2001', {}, 400, 'MISSING_FIELD'],
    ['conversation.read', 'c-9999', {}, 404, 'NOT_FOUND'],
    ['message.recall', 'c-2001', { messageId: 'msg-c-2001-1' }, 403, 'FORBIDDEN'],
    ['agent.status.set', '', { status: 'asleep' }, 400, 'INVALID_FIELD'],
  ])('%s refuses bad input as its REST twin does', (command, conversationId, payload, status, code) => {
    const reply = commandHandlers[command]!(as('a-1001', conversationId, payload));
    expect(reply).toMatchObject({ status, body: { ok: false, code, message: expect.any(String) } });
  });
});

describe('the socket hub form', () => {
  const hub = hubCommandHandlers((connectionId) => (connectionId === 'ws-1' ? 'desktop-hub' : undefined));
  const context = (payload: Record<string, unknown>, conversationId = '') => {
    const agent = state.data.agents[0]!;
    return { state, agent, connectionId: 'ws-1', conversationId, payload };
  };

  it('answers the data of a success', () => {
    expect(hub['conversation.read']!(context({}, 'c-2001'))).toEqual({ conversationId: 'c-2001', unreadCount: 0 });
    hub['agent.status.set']!(context({ status: 'away' }));
    expect(state.data.agents[0]!.clients).toContainEqual({
      clientType: 'desktop',
      deviceId: 'desktop-hub',
      status: 'away',
    });
  });

  it('throws a refusal as a failure that was not submitted', () => {
    let failure: unknown;
    try {
      hub['message.send']!(context({ content: 'x', clientMessageId: 'm' }, 'c-2006'));
    } catch (error) {
      failure = error;
    }
    expect(failure).toBeInstanceOf(CommandFailure);
    expect(failure).toMatchObject({ status: 403, code: 'FORBIDDEN', messageNotSubmitted: true });
  });
});
