import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { matchesClientMessageId } from './messageUpdated';
import { conversation, fakeWorkbench, NOW, SCOPE, settle } from './testing/fakeWorkbench';

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});
afterEach(() => {
  vi.useRealTimers();
});

const agentMessage = (fields: Record<string, unknown> = {}) => ({
  message: {
    id: 'm-1',
    conversationId: 'a',
    clientMessageId: 'client-1',
    senderType: 'agent',
    content: '您好',
    createdAt: new Date(NOW).toISOString(),
    ...fields,
  },
});

describe('message.updated', () => {
  it.each([
    ['the same id', 'client-1', true],
    ['one part of the send', 'client-1:part:2', true],
    ['blanks around it', ' client-1 ', true],
    ['another send', 'client-2', false],
    ['a part without a number', 'client-1:part:', false],
  ])('matches an update with %s', (_name, update, expected) => {
    expect(matchesClientMessageId(update, 'client-1')).toBe(expected);
  });

  it('takes the delivery state of a held message and keeps what it says', async () => {
    const bench = fakeWorkbench();
    bench.store.setScope(SCOPE);
    bench.server.answerPage([conversation('a')]);
    await settle();
    bench.push('message.new', agentMessage());
    bench.frame();
    bench.push('message.updated', agentMessage({ content: '改过的', delivery: { state: 'received', version: 2 } }));
    bench.push('message.updated', agentMessage({ content: '只有内容' }));
    bench.frame();
    const [held] = bench.snapshot.messages.get('a') ?? [];
    expect(held?.content).toBe('您好');
    expect(held?.delivery).toMatchObject({ state: 'received', version: 2 });
  });
});
