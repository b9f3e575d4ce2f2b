// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { countServerMessages, localSystemMessage, markLocalRow } from './localRows';
import { mergeMessages } from './messageBatchMerge';
import { compareMessages, sameMessage } from './messageIdentity';
import { mergeMessage, mergeMessageIntoList } from './messageMerge';
import { chatMessage } from './fixtures';
import type { ChatMessage } from './messageTypes';

const T1 = '2026-03-05T01:00:00.000000001Z';
const T2 = '2026-03-05T01:00:00.000000002Z';
const T3 = '2026-03-05T01:05:00.000Z';
const T4 = '2026-03-05T01:09:00.000Z';

const message = chatMessage;
const echo = (clientMessageId: string, clientOrder: number, sortTimestamp: string) =>
  message({
    id: `local-${clientMessageId}`,
    clientMessageId,
    clientOrder,
    sortTimestamp,
    timestamp: sortTimestamp,
    sendStatus: 'sending',
  });
const ids = (list: readonly ChatMessage[]) => list.map((entry) => entry.id);

describe('message identity and order', () => {
  it('matches by id or by a shared client id', () => {
    expect(sameMessage(message({ id: 'a' }), message({ id: 'a' }))).toBe(true);
    expect(sameMessage(message({ id: 'a', clientMessageId: 'c' }), message({ id: 'b', clientMessageId: 'c' }))).toBe(
      true,
    );
    expect(sameMessage(message({}), message({}))).toBe(false);
  });

  it.each([
    [
      'one nanosecond apart in the same millisecond',
      message({ id: 'b', timestamp: T1 }),
      message({ id: 'a', timestamp: T2 }),
    ],
    ['two echoes of one time by send order', echo('e2', 2, T3), echo('e10', 10, T3)],
    ['an echo before a server message of its time', echo('z', 1, T3), message({ id: 'a', timestamp: T3 })],
    [
      'two parts of one time by part number',
      message({ id: 'z', clientMessageId: 'b:part:1', timestamp: T3 }),
      message({ id: 'a', clientMessageId: 'b:part:2', timestamp: T3 }),
    ],
    ['server messages of one time by id', message({ id: 'a', timestamp: T3 }), message({ id: 'b', timestamp: T3 })],
  ])('orders %s', (_case, first, second) => {
    expect(compareMessages(first, second)).toBeLessThan(0);
    expect(compareMessages(second, first)).toBeGreaterThan(0);
  });
});

describe('mergeMessage', () => {
  const local = echo('c1', 1, T3);
  const server = message({
    id: 'm1',
    clientMessageId: 'c1',
    timestamp: T4,
    time: '09:09',
    content: '',
    delivery: { state: 'accepted', version: 3 },
    quotedMessage: { id: 'q', from: 'visitor', type: 'image', summary: '[图片]' },
  });

  it('lets the server copy win over the echo whichever arrives first', () => {
    for (const merged of [mergeMessage(local, server), mergeMessage(server, local)]) {
      expect(merged).toMatchObject({ id: 'm1', clientOrder: 1, sortTimestamp: T3, timestamp: T4, time: '09:09' });
      expect(merged.sendStatus).toBeUndefined();
    }
    expect(mergeMessage(local, server).content).toBe('x');
  });

  it('never lets a lower delivery version replace a higher one', () => {
    const failedV2 = { ...server, delivery: { state: 'failed' as const, version: 2 }, sendStatus: 'failed' };
    const merged = mergeMessage(server, failedV2);
    expect(merged.delivery).toEqual({ state: 'accepted', version: 3 });
    expect([merged.deliveryVersion, merged.sendStatus]).toEqual([3, undefined]);
  });

  it('takes the later channel form of unversioned records', () => {
    const sent = {
      ...server,
      delivery: { state: 'legacy' as const, version: 0 },
      channelDelivery: { status: 'sent' as const, error: '', attempted: true, deliveryVersion: 0, retryable: false },
    };
    const failed = {
      ...sent,
      delivery: { state: 'failed' as const, version: 0 },
      channelDelivery: { ...sent.channelDelivery, status: 'failed' as const, retryable: true },
    };
    expect(mergeMessage(sent, failed).channelDelivery?.retryable).toBe(true);
    const heldV2 = { ...failed, delivery: { state: 'failed' as const, version: 2 } };
    expect(
      mergeMessage(heldV2, { ...sent, delivery: { state: 'legacy' as const, version: 2 } }).channelDelivery?.retryable,
    ).toBe(true);
  });

  it('keeps the quote image when the newer quote has none', () => {
    const merged = mergeMessage(
      { ...server, quotedMessage: { ...server.quotedMessage!, imageUrl: 'https://x/a.png' } },
      server,
    );
    expect(merged.quotedMessage?.imageUrl).toBe('https://x/a.png');
  });
});

describe('mergeMessageIntoList', () => {
  const before = message({ id: 'm0', timestamp: T1 });
  const after = message({ id: 'm9', timestamp: T4 });
  const local = echo('base', 1, T3);

  it('puts the parts of a multi-part reply in the place of its echo', () => {
    let list = mergeMessageIntoList(
      [before, local, after],
      message({ id: 'p2', clientMessageId: 'base:part:2', timestamp: '2026-03-05T01:10:00Z' }),
    );
    expect(ids(list)).toEqual(['m0', 'p2', 'm9']);
    list = mergeMessageIntoList(
      list,
      message({ id: 'p1', clientMessageId: 'base:part:1', timestamp: '2026-03-05T01:11:00Z' }),
    );
    expect(ids(list)).toEqual(['m0', 'p1', 'p2', 'm9']);
    expect(list[1]).toMatchObject({ clientOrder: 1, sortTimestamp: T3 });
  });

  it('replaces a copy in place and appends new messages in order', () => {
    const list = mergeMessageIntoList([before, after], message({ id: 'm0', timestamp: T1, content: 'edited' }));
    expect(list.map((entry) => entry.content)).toEqual(['edited', 'x']);
    expect(ids(mergeMessageIntoList(list, message({ id: 'm5', timestamp: T3 })))).toEqual(['m0', 'm5', 'm9']);
  });
});

describe('local rows', () => {
  it('counts only what the server holds', () => {
    const list = [
      message({ id: 'm1' }),
      localSystemMessage('会话备注已删除', undefined, Date.parse(T3)),
      markLocalRow(message({ id: 'rating-1741136700000' })),
      echo('c2', 2, T4),
    ];
    expect(list[1]).toMatchObject({ id: `sys${Date.parse(T3)}`, from: 'system', type: 'system', localRow: true });
    expect(countServerMessages(list)).toBe(1);
  });

  it('stops counting an echo as local once the server copy replaced it', () => {
    const merged = mergeMessageIntoList(
      [markLocalRow(echo('c1', 1, T3))],
      message({ id: 'm1', clientMessageId: 'c1', timestamp: T4 }),
    );
    expect(merged[0]?.localRow).toBeUndefined();
    expect(countServerMessages(merged)).toBe(1);
  });
});

/** A small deterministic generator, so that every run tries the same lists. */
function randomSource(seed: number) {
  let state = seed;
  const next = () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
  return <T>(choices: readonly T[]): T => choices[Math.floor(next() * choices.length)] as T;
}

describe('mergeMessages', () => {
  const pick = randomSource(20260305);
  const clock = (n: number) => `2026-03-05T01:00:00.${String(n).padStart(9, '0')}Z`;

  /** Messages of one conversation; a narrow pool makes ids, client ids and times collide. */
  function randomMessage(pool: number): ChatMessage {
    const numbers = Array.from({ length: pool }, (_, n) => n);
    const base = `c${pick(numbers) % 3}`;
    const clientMessageId = pick([base, `${base}:part:1`, `${base}:part:2`, undefined]);
    const isEcho = clientMessageId === base && pick([true, false]);
    const timestamp = clock(pick(numbers));
    return message({
      id: isEcho ? `local-${base}` : pick([`m${pick(numbers)}`, undefined]),
      clientMessageId,
      timestamp,
      sortTimestamp: isEcho ? timestamp : undefined,
      clientOrder: isEcho ? pick([1, 2, 3, undefined]) : undefined,
      from: pick(['agent', 'agent', 'visitor']),
      content: pick(['', 'hello', 'again']),
      delivery: pick([undefined, { state: 'accepted' as const, version: 1 }, { state: 'failed' as const, version: 2 }]),
    });
  }

  it.each([
    ['colliding often', 4],
    ['colliding now and then', 60],
  ])('gives the list that merging one message at a time gives, %s', (_case, pool) => {
    for (let run = 0; run < 300; run += 1) {
      // The held list is what earlier merges left, as the workbench holds it.
      const list = Array.from({ length: run % 12 }, () => randomMessage(pool)).reduce<ChatMessage[]>(
        mergeMessageIntoList,
        [],
      );
      const batch = Array.from({ length: 1 + (run % 9) }, () => randomMessage(pool));
      const oneByOne = batch.reduce<ChatMessage[]>(mergeMessageIntoList, list);
      expect(mergeMessages(list, batch)).toEqual(oneByOne);
    }
  });

  /**
   * An echo and a server copy of its send held apart (the copy placed at the echo's time or its
   * own, without the client id), and copies that name both: the id of one, the client id of the other.
   */
  function heldApart(pool: number) {
    const numbers = Array.from({ length: pool }, (_, n) => n);
    const send = `s${pick(numbers)}`;
    const sentAt = clock(pick(numbers));
    const serverAt = pick([sentAt, clock(pick(numbers))]);
    const id = `m${pick(numbers)}`;
    const held = [
      echo(send, pick([1, 2, 3]), sentAt),
      message({ id, timestamp: serverAt, sortTimestamp: pick([sentAt, undefined]) }),
    ];
    const naming = () => message({ id, clientMessageId: send, timestamp: serverAt, content: pick(['sent', 'edited']) });
    return { held, naming };
  }

  it.each([
    ['colliding often', 4],
    ['colliding now and then', 60],
  ])('gives the list of merging one at a time when messages name an echo and a server copy, %s', (_case, pool) => {
    for (let run = 0; run < 300; run += 1) {
      const pairs = Array.from({ length: 1 + (run % 3) }, () => heldApart(pool));
      const list = [
        ...Array.from({ length: run % 8 }, () => randomMessage(pool)),
        ...pairs.flatMap((pair) => pair.held),
      ].reduce<ChatMessage[]>(mergeMessageIntoList, []);
      const batch = Array.from({ length: 2 + (run % 9) }, () =>
        pick([true, false]) ? pick(pairs).naming() : randomMessage(pool),
      );
      expect(mergeMessages(list, batch)).toEqual(batch.reduce<ChatMessage[]>(mergeMessageIntoList, list));
    }
  });

  it('confirms echoes and multi-part sends arriving in any order, as one at a time', () => {
    const held = [
      message({ id: 'm1', timestamp: clock(10) }),
      echo('s1', 1, clock(20)),
      echo('s2', 2, clock(20)),
      echo('s3', 3, clock(30)),
    ];
    const arrivals = [
      message({ id: 'p2', clientMessageId: 's1:part:2', timestamp: clock(41) }),
      message({ id: 'm0', timestamp: clock(5) }),
      message({ id: 'r2', clientMessageId: 's2', timestamp: clock(42) }),
      message({ id: 'p1', clientMessageId: 's1:part:1', timestamp: clock(40) }),
      message({ id: 'v1', from: 'visitor', timestamp: clock(25) }),
      message({ id: 'r3', clientMessageId: 's3', timestamp: clock(43), delivery: { state: 'failed', version: 1 } }),
      message({ id: 'p1', clientMessageId: 's1:part:1', timestamp: clock(40), content: 'edited' }),
    ];
    for (let shift = 0; shift < arrivals.length; shift += 1) {
      const batch = [...arrivals.slice(shift), ...arrivals.slice(0, shift)];
      const merged = mergeMessages(held, batch);
      expect(merged).toEqual(batch.reduce<ChatMessage[]>(mergeMessageIntoList, held));
      expect(ids(merged)).toEqual(['m0', 'm1', 'p1', 'p2', 'r2', 'v1', 'r3']);
    }
  });

  it('merges a page of server messages into the held list', () => {
    const held = [message({ id: 'm5', timestamp: T3 }), echo('c1', 1, T4)];
    const page = [message({ id: 'm9', clientMessageId: 'c1', timestamp: T4 }), message({ id: 'm1', timestamp: T1 })];
    expect(ids(mergeMessages(held, page))).toEqual(['m1', 'm5', 'm9']);
    expect(mergeMessages(held, [])).toEqual(held);
  });
});
