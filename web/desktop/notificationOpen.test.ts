import { describe, expect, it, vi } from 'vitest';
import type { NotificationOpen } from '../core/desktopPort/bridgeTypes';
import { FakeShell } from './testing/fakeShell';
import { nimbrelApiFrom } from './nimbrel';
import { subscribeNotificationOpen, type ActivationRecord } from './notificationOpen';
import { SHELL_EVENTS } from '../core/desktopPort/shellSeam';

const open = (activationId: unknown) => ({ conversationId: ' c1 ', notificationScope: ' m:a:f ', activationId });

function setup(pending: unknown = null) {
  const shell = new FakeShell().answer('get_pending_notification_open', () => pending);
  const record: ActivationRecord = { lastHandled: 0 };
  const opened: NotificationOpen[] = [];
  const subscribe = (handler: (item: NotificationOpen) => void = (item) => opened.push(item)) =>
    subscribeNotificationOpen(nimbrelApiFrom(shell), record, ' m:a:f ', handler);
  const acks = () => shell.commands('ack_notification_open').map((args) => args.activationId);
  return { shell, record, opened, subscribe, acks };
}

describe('notification opens', () => {
  it('sets the scope, listens, then takes the pending open, in that order', async () => {
    const { shell, opened, subscribe, acks } = setup(open(3));
    await subscribe();
    expect(shell.names()).toEqual([
      'set_notification_open_scope',
      'plugin:event|listen',
      'get_pending_notification_open',
      'ack_notification_open',
    ]);
    expect(shell.commands('set_notification_open_scope')).toEqual([{ notificationScope: 'm:a:f' }]);
    expect(opened).toEqual([{ conversationId: 'c1', notificationScope: 'm:a:f', activationId: 3 }]);
    expect(acks()).toEqual([3]);
  });

  it('sends nothing for a blank scope', async () => {
    const { shell } = setup();
    const unsubscribe = await subscribeNotificationOpen(nimbrelApiFrom(shell), { lastHandled: 0 }, '  ', vi.fn());
    unsubscribe();
    expect(shell.calls).toEqual([]);
  });

  it.each([
    [7, 7],
    ['7', 7],
    [0, undefined],
    [-1, undefined],
    [1.5, undefined],
    [2 ** 53, undefined],
    ['abc', undefined],
    [null, undefined],
  ])('activation id %j: handler runs, acknowledged as %j', async (activationId, valid) => {
    const { opened, subscribe, acks } = setup(open(activationId));
    await subscribe();
    expect(opened).toHaveLength(1);
    expect(opened[0]?.activationId).toBe(valid);
    expect(acks()).toEqual(valid === undefined ? [] : [valid]);
  });

  it('runs the handler once for an event and a pending answer of one activation, acknowledging both', async () => {
    const { shell, opened, subscribe, acks } = setup(open(5));
    await subscribe();
    shell.emit(SHELL_EVENTS.notificationOpen, open(5));
    await vi.waitFor(() => expect(acks()).toEqual([5, 5]));
    expect(opened).toHaveLength(1);
  });

  it('leaves an open unacknowledged when the handler throws, for a later subscription', async () => {
    const { subscribe, acks, opened } = setup(open(9));
    await subscribe(() => {
      throw new Error('disposed');
    });
    expect(acks()).toEqual([]);
    await subscribe();
    expect(opened.map((item) => item.activationId)).toEqual([9]);
    expect(acks()).toEqual([9]);
  });

  it('drops opens without a conversation or scope, and takes a failed pending query as none', async () => {
    const { shell, opened, subscribe, acks } = setup();
    shell.answer('get_pending_notification_open', () => {
      throw 'shell busy';
    });
    await subscribe();
    shell.emit(SHELL_EVENTS.notificationOpen, { ...open(4), conversationId: '  ' });
    shell.emit(SHELL_EVENTS.notificationOpen, { ...open(4), notificationScope: 42 });
    shell.emit(SHELL_EVENTS.notificationOpen, open(6));
    await vi.waitFor(() => expect(acks()).toEqual([6]));
    expect(opened.map((item) => item.activationId)).toEqual([6]);
  });

  it('fails without listening when the scope cannot be set', async () => {
    const { shell, subscribe } = setup();
    shell.answer('set_notification_open_scope', () => {
      throw '通知会话范围不能为空';
    });
    await expect(subscribe()).rejects.toBe('通知会话范围不能为空');
    expect(shell.listenerCount(SHELL_EVENTS.notificationOpen)).toBe(0);
  });

  it('stops handling after unsubscribing', async () => {
    const { shell, opened, subscribe } = setup();
    const unsubscribe = await subscribe();
    unsubscribe();
    shell.emit(SHELL_EVENTS.notificationOpen, open(8));
    await Promise.resolve();
    expect(opened).toEqual([]);
  });
});
