import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { markLocalRow } from '../model/localRows';
import { normalizeMessage } from '../model/normalizeMessage';
import { conversation, fakeWorkbench, NOW, SCOPE, settle } from './testing/fakeWorkbench';

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});
afterEach(() => {
  vi.useRealTimers();
});

const served = (id: string) =>
  normalizeMessage({
    id,
    from: 'visitor',
    senderType: 'visitor',
    content: '在吗',
    createdAt: new Date(NOW).toISOString(),
  });
const echo = { ...served('local-1'), from: 'agent' as const, clientMessageId: 'c-1', sendStatus: 'unknown' };

/** 'a' and 'b' in 聊天, both holding messages, 'b' selected. */
async function twoHeld(heldInA: ReturnType<typeof served>[]) {
  const bench = fakeWorkbench();
  bench.store.setScope(SCOPE);
  bench.server.answerPage([conversation('b'), conversation('a')]);
  await settle();
  bench.store.updateMessages('a', () => heldInA);
  bench.store.updateMessages('b', () => [served('m-b')]);
  bench.store.selectConversation('b');
  return bench;
}

const close = (bench: Awaited<ReturnType<typeof twoHeld>>, id: string) => {
  bench.push('conversation.closed', conversation(id, { status: 'closed', closedAt: new Date(NOW).toISOString() }));
  bench.frame();
};

describe('held messages of closed conversations', () => {
  it.each([
    { case: 'closed while another is open', held: [served('m-a')], closes: 'a', then: '', released: ['a'] },
    {
      case: 'closed while open, kept until the agent moves on',
      held: [served('m-a')],
      closes: 'b',
      then: '',
      released: [],
    },
    {
      case: 'closed while open, then the agent moved on',
      held: [served('m-a')],
      closes: 'b',
      then: 'a',
      released: ['b'],
    },
    {
      case: 'closed with a send not yet settled',
      held: [served('m-a'), markLocalRow(echo)],
      closes: 'a',
      then: '',
      released: [],
    },
    { case: 'still open and not selected', held: [served('m-a')], closes: '', then: 'b', released: [] },
  ])('$case', async ({ held, closes, then, released }) => {
    const bench = await twoHeld(held);
    if (closes) close(bench, closes);
    if (then) bench.store.selectConversation(then);
    const heldIds = ['a', 'b'].filter((id) => bench.snapshot.messages.has(id));
    expect(heldIds).toEqual(['a', 'b'].filter((id) => !released.includes(id)));
  });

  it('reads the newest page again when a released conversation is opened', async () => {
    const bench = await twoHeld([served('m-a')]);
    close(bench, 'a');
    vi.mocked(bench.deps.messages.loadMessagePage).mockClear();
    bench.store.selectConversation('a');
    await settle();
    expect(bench.deps.messages.loadMessagePage).toHaveBeenCalledWith('a', 0, { silent: false });
  });
});
