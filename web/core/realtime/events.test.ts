// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { RealtimeDispatcher, realtimeEvents } from './dispatcher';
import { readRealtimeEvent, RealtimeEvent } from './events';
import { ListenerRegistry } from './listeners';

describe('realtime event readers', () => {
  it('a new message: its sender, wrapped or nested, and its conversation, read once for every listener', () => {
    const wrapped = { conversation: { id: 'c-1' }, message: { sender_type: ' VISITOR ' } };
    expect(readRealtimeEvent(RealtimeEvent.messageNew, wrapped)).toMatchObject({
      conversationId: 'c-1',
      senderType: 'visitor',
    });
    const nested = { conversation_id: 'c-2', sender: { type: 'Agent' } };
    expect(readRealtimeEvent(RealtimeEvent.messageNew, nested)).toMatchObject({
      conversationId: 'c-2',
      senderType: 'agent',
    });
  });

  it.each([
    ['the event itself', { id: ' c-1 ', status: 'queue' }, 'c-1', 'queue'],
    ['its conversation', { conversationId: 'c-9', conversation: { id: 'c-1', status: 'active' } }, 'c-1', 'active'],
    ['its data', { data: { conversation: { id: 'c-2', status: 'closed' } } }, 'c-2', 'closed'],
    [
      'an id beside a record without one',
      { conversation_id: 'c-3', conversation: { status: 'queue' } },
      'c-3',
      'queue',
    ],
    [
      'its data, past a conversation that is no record',
      { conversation: 'c-9', data: { conversation: { id: 'c-4', status: 'queue' } } },
      'c-4',
      'queue',
    ],
  ])('the conversation from %s', (_case, value, id, status) => {
    const event = readRealtimeEvent(RealtimeEvent.queueUpdated, value);
    expect(event.conversationId).toBe(id);
    expect(event.conversation.status).toBe(status);
  });

  it('reads the transfer beside its conversation, or under data', () => {
    const transfer = { id: 't-1', toAgentId: 'a-1' };
    expect(readRealtimeEvent(RealtimeEvent.conversationTransfer, { transfer }).transfer).toEqual(transfer);
    expect(readRealtimeEvent(RealtimeEvent.conversationTransfer, { data: { transfer } }).transfer).toEqual(transfer);
    const beside = { transfer: 't-1', data: { transfer } };
    expect(readRealtimeEvent(RealtimeEvent.conversationTransfer, beside).transfer).toEqual(transfer);
    expect(readRealtimeEvent(RealtimeEvent.conversationTransfer, 'x').transfer).toEqual({});
  });

  it.each([
    [true, true],
    [false, false],
    [{ ok: true }, false],
    ['true', false],
  ])('the connection state of %j is %j', (value, expected) =>
    expect(readRealtimeEvent(RealtimeEvent.connected, value)).toBe(expected),
  );

  it.each([
    [{ styleId: ' s-1 ' }, { styleId: 's-1' }],
    [{ styleId: '  ' }, null],
    [{ styleId: 7 }, null],
    ['s-1', null],
  ])('identity settings of %j', (value, expected) =>
    expect(readRealtimeEvent(RealtimeEvent.visitorIdentitySettingsUpdated, value)).toEqual(expected),
  );

  it('presence: a list whole, one entry without the frame around it', () => {
    expect(readRealtimeEvent(RealtimeEvent.presenceUpdate, [{ id: 'a-1' }])).toEqual({ entries: [{ id: 'a-1' }] });
    const framed = {
      type: 'presence.update',
      payload: { id: 'a-1' },
      id: 'a-1',
      status: 'busy',
      clientReceivedAt: 't',
    };
    expect(readRealtimeEvent(RealtimeEvent.presenceUpdate, framed)).toEqual({ entry: { id: 'a-1', status: 'busy' } });
  });

  it('a kick in either spelling', () => {
    expect(
      readRealtimeEvent(RealtimeEvent.authKicked, { client_group: ' web ', session_id: 's-1', message: 7 }),
    ).toEqual({
      clientGroup: 'web',
      sessionId: 's-1',
      message: '',
    });
  });
});

describe('realtime dispatcher', () => {
  function source() {
    const registry = new ListenerRegistry();
    const on = vi.fn((type: string, handler: (value: unknown) => void) => registry.on(type, handler));
    return { registry, on };
  }

  it('reads each value once for all its listeners, and drops a value that makes no event', () => {
    const connection = source();
    const events = new RealtimeDispatcher(connection);
    const seen: unknown[] = [];
    events.on(RealtimeEvent.messageNew, (event) => seen.push(event));
    events.on(RealtimeEvent.messageNew, (event) => seen.push(event));
    events.on(RealtimeEvent.visitorIdentitySettingsUpdated, (event) => seen.push(event));
    connection.registry.emit('message.new', { conversationId: 'c-1', senderType: 'visitor' });
    connection.registry.emit('visitor.identity.settings.updated', { styleId: '' });
    expect(seen).toHaveLength(2);
    expect(seen[0]).toBe(seen[1]);
    expect(seen[0]).toMatchObject({ conversationId: 'c-1', senderType: 'visitor' });
  });

  it('listens to the connection only while a name has listeners', () => {
    const connection = source();
    const events = new RealtimeDispatcher(connection);
    const first = events.on(RealtimeEvent.ticketCreated, () => undefined);
    const second = events.on(RealtimeEvent.ticketCreated, () => undefined);
    expect(connection.on).toHaveBeenCalledTimes(1);
    first();
    expect(connection.registry.has('ticket.created')).toBe(true);
    second();
    expect(connection.registry.has('ticket.created')).toBe(false);
    events.on(RealtimeEvent.ticketCreated, () => undefined);
    expect(connection.on).toHaveBeenCalledTimes(2);
  });

  it('a throwing listener does not keep the next one from the event', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const connection = source();
    const events = new RealtimeDispatcher(connection);
    const after = vi.fn();
    events.on(RealtimeEvent.connected, () => {
      throw new Error('listener broke');
    });
    events.on(RealtimeEvent.connected, after);
    connection.registry.emit('connected', true);
    expect(after).toHaveBeenCalledWith(true);
    expect(error).toHaveBeenCalledTimes(1);
    error.mockRestore();
  });

  it('one dispatcher per connection', () => {
    const connection = source();
    expect(realtimeEvents(connection)).toBe(realtimeEvents(connection));
    expect(realtimeEvents(connection)).not.toBe(realtimeEvents(source()));
  });
});
