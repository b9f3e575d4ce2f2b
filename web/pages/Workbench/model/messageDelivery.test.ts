// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  deliverySendStatus,
  isDeliveryRetryable,
  mergeMessageDelivery,
  readMessageDelivery,
  type MessageDelivery,
} from './messageDelivery';

describe('readMessageDelivery', () => {
  it.each([
    [
      'an unconfirmed acceptance',
      { delivery: { state: 'accepted', deliveryCertainty: 'unknown', retryable: true } },
      { state: 'unknown', retryable: false },
    ],
    ['an unconfirmed read', { delivery: { state: 'read', deliveryCertainty: 'unknown' } }, { state: 'read' }],
    [
      'the nested record, versioned by the message',
      { deliveryVersion: 4, channel_delivery: { delivery: { state: 'received', version: 2, error: '  ' } } },
      { state: 'received', version: 4 },
    ],
    [
      'a legacy delivered form',
      { channelDelivery: { status: 'delivered', version: 3 } },
      { state: 'legacy', version: 3 },
    ],
    [
      'a legacy error',
      { channel_delivery: { status: 'error', error_code: 'E1', retryable: true } },
      { state: 'failed', errorCode: 'E1', retryable: true },
    ],
    [
      'a legacy form whose status is the message’s',
      { status: 'pending', channelDelivery: {} },
      { state: 'pending', version: 0 },
    ],
    [
      'an uncertain legacy form',
      { channelDelivery: { delivery_certainty: 'unknown', status: 'sent' } },
      { state: 'unknown', retryable: false },
    ],
    [
      'a record of an unknown state, then the legacy form',
      { delivery: { state: 'lost' }, channelDelivery: { status: 'processing' } },
      { state: 'processing' },
    ],
  ])('%s', (_case, message, expected) => {
    expect(readMessageDelivery(message)).toMatchObject(expected);
  });

  it('trims texts, drops empty ones and ignores unsafe versions', () => {
    const delivery = readMessageDelivery({
      deliveryVersion: -1,
      delivery: { state: ' Failed ', version: 1.5, provider: ' douyin ', error: '' },
    });
    expect(delivery).toEqual({ state: 'failed', version: 0, provider: 'douyin' });
    expect(readMessageDelivery({ id: 'm' })).toBeUndefined();
  });
});

describe('mergeMessageDelivery', () => {
  const held: MessageDelivery = { state: 'accepted', version: 3, provider: 'douyin' };

  it('keeps the held values on equal versions and fills its gaps', () => {
    expect(mergeMessageDelivery(held, { state: 'failed', version: 3, error: 'x' })).toEqual({
      state: 'accepted',
      version: 3,
      provider: 'douyin',
      error: 'x',
    });
  });

  it('never lets a lower version replace a higher one', () => {
    expect(mergeMessageDelivery(held, { state: 'read', version: 2 })).toBe(held);
  });

  it('takes the incoming values when newer or both unversioned', () => {
    expect(mergeMessageDelivery(held, { state: 'read', version: 4 })).toEqual({
      state: 'read',
      version: 4,
      provider: 'douyin',
    });
    expect(
      mergeMessageDelivery({ state: 'legacy', version: 0, error: 'old' }, { state: 'failed', version: 0 }),
    ).toEqual({
      state: 'failed',
      version: 0,
      error: 'old',
    });
    expect(mergeMessageDelivery(undefined, held)).toBe(held);
    expect(mergeMessageDelivery(held, undefined)).toBe(held);
  });

  it('derives the send status and the retry permission', () => {
    expect([
      deliverySendStatus({ state: 'failed', version: 0 }),
      deliverySendStatus({ state: 'processing', version: 0 }),
      deliverySendStatus({ state: 'read', version: 0 }),
    ]).toEqual(['failed', 'pending', undefined]);
    expect([
      isDeliveryRetryable(undefined),
      isDeliveryRetryable({ state: 'failed', version: 1, retryable: true }),
      isDeliveryRetryable({ state: 'failed', version: 1 }),
      isDeliveryRetryable({ state: 'unknown', version: 1, retryable: false }),
    ]).toEqual([true, true, false, false]);
  });
});
