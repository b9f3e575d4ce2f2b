import { beforeEach, describe, expect, it, vi } from 'vitest';
import { RealtimeDispatcher } from '../../core/realtime/dispatcher';
import { ListenerRegistry } from '../../core/realtime/listeners';
import { createSeenNoticeKeys, listenForRealtimeNotices, type LayoutNotices } from './realtimeNotices';

const ME = 'a-1';
let notices: { [K in keyof LayoutNotices]: ReturnType<typeof vi.fn> };
let workbenchShowing: boolean;
let opened: string[];

function install(seen = createSeenNoticeKeys()) {
  const source = new ListenerRegistry();
  listenForRealtimeNotices(
    new RealtimeDispatcher(source),
    {
      notices: notices as unknown as LayoutNotices,
      agentId: ME,
      scope: 'm-1:a-1:s',
      openConversation: (id) => opened.push(id),
      now: () => 1_800_000_000_000,
    },
    seen,
  );
  return (type: string, event: object) => source.emit(type, { clientReceivedAt: '2027-01-15T08:00:00.000Z', ...event });
}

const raised = () => [
  ...notices.notifyIncomingMessage.mock.calls.map(([r]) => `message:${r.conversationId}`),
  ...notices.notifyConversationEvent.mock.calls.map(([r]) => `${r.reason ?? r.kind}:${r.conversationId}`),
];
const dismissed = () => notices.dismissConversationNotices.mock.calls.map(([id]) => id);

beforeEach(() => {
  workbenchShowing = false;
  opened = [];
  notices = {
    canShellRaiseNotices: vi.fn(() => !workbenchShowing),
    notifyIncomingMessage: vi.fn(() => true),
    notifyConversationEvent: vi.fn(() => true),
    dismissConversationNotices: vi.fn(),
  };
});

const visitorMessage = (extra: object = {}) => ({
  conversationId: 'c-1',
  senderType: 'visitor',
  content: '你好',
  ...extra,
});
const conversation = (extra: object) => ({ conversation: { id: 'c-2', status: 'active', ...extra } });

describe('realtime notices of the agent shell', () => {
  it.each<[string, Array<[string, object]>, string[], string[]]>([
    [
      'two messages with one id',
      [
        ['message.new', visitorMessage({ id: 'm-1' })],
        ['message.new', visitorMessage({ id: 'm-1' })],
      ],
      ['message:c-1'],
      [],
    ],
    [
      'two messages without id, same time and content',
      [
        ['message.new', visitorMessage({ sentAt: 't' })],
        ['message.new', visitorMessage({ sentAt: 't' })],
      ],
      ['message:c-1'],
      [],
    ],
    ['an agent message', [['message.new', { conversation_id: 'c-1', sender: { type: 'Agent' } }]], [], ['c-1']],
    ['a robot message', [['message.new', visitorMessage({ senderType: 'robot' })]], [], []],
    [
      'a queued conversation, then assigned to this agent',
      [
        ['conversation.new', conversation({ status: 'queue' })],
        ['conversation.assigned', conversation({ assignedAgentId: ME })],
      ],
      ['queue:c-2'],
      ['c-2'],
    ],
    [
      'a queued conversation, then assigned to another agent',
      [
        ['queue.updated', conversation({ status: 'queue' })],
        ['conversation.assigned', conversation({ assignedAgentId: 'a-9' })],
      ],
      ['queue:c-2'],
      ['c-2', 'c-2'],
    ],
    [
      'an older queue update',
      [
        ['conversation.assigned', conversation({ assignedAgentId: ME, updatedAt: '2027-01-15T08:00:02Z' })],
        ['queue.updated', conversation({ status: 'queue', updatedAt: '2027-01-15T08:00:01Z' })],
      ],
      ['newVisitor:c-2'],
      [],
    ],
    [
      'a late assignment after the close',
      [
        ['conversation.closed', { conversationId: 'c-2' }],
        ['conversation.assigned', conversation({ assignedAgentId: ME })],
      ],
      [],
      ['c-2'],
    ],
    [
      'the same transfer twice',
      [
        [
          'conversation.transfer',
          { transfer: { id: 't-1', toAgentId: ME }, conversation: { id: 'c-3', assignedAgentId: ME } },
        ],
        [
          'conversation.transfer',
          { transfer: { id: 't-1', toAgentId: ME }, conversation: { id: 'c-3', assignedAgentId: ME } },
        ],
      ],
      ['transfer:c-3'],
      [],
    ],
    [
      'a transfer away from this agent',
      [
        [
          'conversation.transfer',
          { data: { transfer: { from_agent_id: ME, to_agent_id: 'a-9' } }, conversationId: 'c-3' },
        ],
      ],
      [],
      ['c-3'],
    ],
  ])('%s', (_name, events, expectedRaised, expectedDismissed) => {
    const send = install();
    for (const [type, event] of events) send(type, event);
    expect(raised()).toEqual(expectedRaised);
    expect(dismissed()).toEqual(expectedDismissed);
  });

  it('leaves messages and visitors to the showing workbench, but not transfers and closes', () => {
    workbenchShowing = true;
    const send = install();
    send('message.new', visitorMessage({ id: 'm-1' }));
    send('message.new', { conversationId: 'c-1', senderType: 'agent' });
    send('conversation.new', conversation({}));
    send('conversation.transfer', { transfer: { toAgentId: ME }, conversation: { id: 'c-3', assignedAgentId: ME } });
    send('conversation.closed', { conversation: { id: 'c-4' } });
    expect(raised()).toEqual(['transfer:c-3']);
    expect(dismissed()).toEqual(['c-4']);
  });

  it('passes the message and its visitor, and a click opens the conversation', () => {
    const send = install();
    send(
      'message.new',
      visitorMessage({
        messageId: ' m-7 ',
        emittedAt: ' 2027-01-15T08:00:00Z ',
        sent_at: '2027-01-15T07:59:59Z',
        conversation: { visitor: { name: '王五' } },
      }),
    );
    const [request] = notices.notifyIncomingMessage.mock.calls[0]!;
    expect(request).toMatchObject({
      conversationId: 'c-1',
      messageId: 'm-7',
      emittedAt: '2027-01-15T08:00:00Z',
      messageCreatedAt: '2027-01-15T07:59:59Z',
      clientReceivedAt: '2027-01-15T08:00:00.000Z',
      scope: 'm-1:a-1:s',
      visitor: '王五',
      content: '你好',
    });
    expect(request.activeConversationId).toBeUndefined();
    request.onClick();
    expect(opened).toEqual(['c-1']);
  });

  it.each([
    [
      'rich text, its text once',
      { content: '<p><b>加粗</b> &lt;u&gt;</p>', contentHtml: '<p><b>加粗</b> &lt;u&gt;</p>' },
      '加粗 <u>',
    ],
    ['typed angle brackets, as typed', { content: '价格 a<b 且 c>d 对吗' }, '价格 a<b 且 c>d 对吗'],
  ])('shows the plain text of %s', (_case, extra, content) => {
    install()('message.new', visitorMessage({ id: 'm-9', ...extra }));
    expect(notices.notifyIncomingMessage.mock.calls[0]![0]).toMatchObject({ content });
  });

  it('remembers announced keys across a reinstall', () => {
    const seen = createSeenNoticeKeys();
    install(seen)('message.new', visitorMessage({ id: 'm-1' }));
    install(seen)('message.new', visitorMessage({ id: 'm-1' }));
    expect(raised()).toEqual(['message:c-1']);
  });
});
