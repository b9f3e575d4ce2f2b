// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import type { MessageNoticeRequest } from '../../notify';
import { createReconnectSummary } from './reconnectSummary';

const NOW = Date.parse('2027-01-15T08:00:00.000Z');

/** `heardAtLosses`: the unread count the page heard when each loss is seen (the last one repeats). */
function setUp(heardAtLosses: number | number[], unreadAfter: number) {
  const notify = vi.fn<(request: MessageNoticeRequest) => void>();
  const heard = [heardAtLosses].flat();
  let losses = 0;
  let unread = 0;
  const update = createReconnectSummary({
    unreadCount: () => unread,
    refresh: () => Promise.resolve({ data: { badges: { conversationUnreadCount: unreadAfter } } }),
    takesNotices: () => true,
    scope: () => 'm-1:a-1:s',
    notify,
    now: () => NOW,
  });
  return {
    notify,
    async run(steps: Array<[boolean, boolean]>) {
      for (const [signedIn, connected] of steps) {
        if (!connected) unread = heard[Math.min(losses++, heard.length - 1)]!;
        update(signedIn, connected);
        await Promise.resolve();
        await Promise.resolve();
      }
    },
  };
}

describe('the reconnect summary', () => {
  it.each<[string, Array<[boolean, boolean]>, number | number[], number, number | undefined]>([
    [
      'a rise of 3 during the loss',
      [
        [true, true],
        [true, false],
        [true, true],
      ],
      2,
      5,
      3,
    ],
    [
      'no rise',
      [
        [true, true],
        [true, false],
        [true, true],
      ],
      2,
      2,
      undefined,
    ],
    [
      'a fall',
      [
        [true, true],
        [true, false],
        [true, true],
      ],
      4,
      1,
      undefined,
    ],
    [
      'a second loss, heard at the count the first reconnect brought',
      [
        [true, true],
        [true, false],
        [true, true],
        [true, false],
        [true, true],
      ],
      [2, 5],
      5,
      3,
    ],
    [
      'the first connection of a sign-in',
      [
        [true, false],
        [true, true],
      ],
      0,
      9,
      undefined,
    ],
    [
      'an update while the connection stays up',
      [
        [true, true],
        [true, true],
      ],
      0,
      9,
      undefined,
    ],
    [
      'a new sign-in after a loss',
      [
        [true, true],
        [true, false],
        [false, false],
        [true, true],
      ],
      2,
      9,
      undefined,
    ],
  ])('%s', async (_name, steps, during, after, delta) => {
    const { notify, run } = setUp(during, after);
    await run(steps);
    if (delta === undefined) {
      expect(notify).not.toHaveBeenCalled();
      return;
    }
    expect(notify).toHaveBeenCalledOnce();
    expect(notify).toHaveBeenCalledWith({
      conversationId: 'reconnect-summary',
      messageId: 'reconnect-summary-2027-01-15T08:00:00.000Z',
      emittedAt: '2027-01-15T08:00:00.000Z',
      scope: 'm-1:a-1:s',
      visitor: '连接已恢复',
      content: `断线期间有 ${delta} 条新消息，请及时查看。`,
    });
  });
});
