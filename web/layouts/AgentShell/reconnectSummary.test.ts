import { describe, expect, it, vi } from 'vitest';
import type { MessageNoticeRequest } from '../../notify';
import { createReconnectSummary } from './reconnectSummary';

const NOW = Date.parse('2027-01-15T08:00:00.000Z');

function setUp(unreadDuringLoss: number, unreadAfter: number) {
  const notify = vi.fn<(request: MessageNoticeRequest) => void>();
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
        if (!connected) unread = unreadDuringLoss;
        update(signedIn, connected);
        await Promise.resolve();
        await Promise.resolve();
      }
    },
  };
}

describe('the reconnect summary', () => {
  it.each<[string, Array<[boolean, boolean]>, number, number, number | undefined]>([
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
