// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { mergeMessages } from './messageBatchMerge';
import { compareMessages, sameMessage } from './messageIdentity';
import { MessageList } from './messageList';
import {
  confirmedAgentPart,
  isAnchorOf,
  isEchoOf,
  mergeMessage,
  mergeMessageIntoList,
  placedLikeAnchor,
} from './messageMerge';
import type { ChatMessage } from './messageTypes';

/** The merge rules as written, with a full stable sort every time: what the faster forms must give. */
function mergedByTheRules(list: readonly ChatMessage[], message: ChatMessage): ChatMessage[] {
  let incoming = message;
  let entries = list.slice();
  const part = confirmedAgentPart(message);
  const anchor = part ? list.find((entry) => isAnchorOf(entry, part.base)) : undefined;
  if (part && anchor) {
    incoming = placedLikeAnchor(message, anchor);
    entries = entries.filter((entry) => !isEchoOf(entry, part.base));
  }
  const index = entries.findIndex((entry) => sameMessage(entry, incoming));
  if (index >= 0) entries[index] = mergeMessage(entries[index] as ChatMessage, incoming);
  else entries.push(incoming);
  return entries.sort(compareMessages);
}

function randomSource(seed: number) {
  let state = seed;
  const next = () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
  return {
    pick: <T>(choices: readonly T[]): T => choices[Math.floor(next() * choices.length)] as T,
    below: (count: number) => Math.floor(next() * count),
  };
}

const { pick, below } = randomSource(20260306);
const clock = (n: number) => `2026-03-05T01:00:00.${String(n).padStart(9, '0')}Z`;
const numbers = (count: number) => Array.from({ length: count }, (_, n) => n);

/** Ids, client ids and times drawn from pools: narrow pools make them collide. */
function randomMessage(idPool: number, timePool: number): ChatMessage {
  const base = `c${below(idPool)}`;
  const clientMessageId = pick([base, `${base}:part:1`, `${base}:part:2`, undefined, undefined]);
  const isEcho = clientMessageId === base && pick([true, false, false]);
  const timestamp = clock(below(timePool));
  return {
    id: isEcho ? `local-${base}` : pick([`m${below(idPool)}`, `m${below(idPool)}`, undefined]),
    clientMessageId,
    timestamp,
    sortTimestamp: isEcho ? timestamp : undefined,
    clientOrder: isEcho ? pick([1, 2, 3, undefined]) : undefined,
    from: pick(['agent', 'agent', 'visitor'] as const),
    content: pick(['hello', 'again']),
    welcomeFormatting: false,
    time: '09:00',
    type: 'text',
    delivery: pick([undefined, { state: 'accepted' as const, version: 1 }, { state: 'failed' as const, version: 2 }]),
  };
}

const CASES = [
  ['ids, client ids and times colliding often', 4, 6],
  ['ids colliding, times seldom', 6, 5000],
  ['now and then', 60, 200],
] as const;

describe('merging one message into an ordered list', () => {
  it.each(CASES)('gives the list of the rules with %s', (_case, idPool, timePool) => {
    for (let run = 0; run < 200; run += 1) {
      const arrivals = Array.from({ length: 1 + (run % 30) }, () => randomMessage(idPool, timePool));
      let byRules: ChatMessage[] = [];
      let merged: ChatMessage[] = [];
      const held = new MessageList();
      for (const arrival of arrivals) {
        byRules = mergedByTheRules(byRules, arrival);
        merged = mergeMessageIntoList(merged, arrival);
        held.merge(arrival);
      }
      expect(merged).toEqual(byRules);
      expect(held.slice()).toEqual(byRules);
      expect(held.length).toBe(byRules.length);
    }
  });

  it('holds a long history in chunks and gives any slice of it', () => {
    const history = numbers(2200).map(() => randomMessage(100_000, 999_999_999));
    const held = MessageList.from(mergeMessages([], history));
    let byRules = mergeMessages([], history);
    for (let n = 0; n < 60; n += 1) {
      const arrival = n % 3 === 0 ? { ...(byRules[n * 7] as ChatMessage), content: 'edited' } : randomMessage(40, 900);
      byRules = mergedByTheRules(byRules, arrival);
      held.merge(arrival);
    }
    expect(held.slice()).toEqual(byRules);
    expect(held.slice(2040, 2060)).toEqual(byRules.slice(2040, 2060));
    // The reference sorts 2,200 entries 60 times: room for a loaded machine.
  }, 30_000);
});

describe('the batch merge of messages that match two held entries', () => {
  const entry = (id: string, clientMessageId: string | undefined, at: number): ChatMessage => ({
    ...randomMessage(1, 1),
    id,
    clientMessageId,
    timestamp: clock(at),
    sortTimestamp: undefined,
    clientOrder: undefined,
  });

  it.each([
    ['the id match first', 10, 20],
    ['the client id match first', 20, 10],
    ['both at one time', 10, 10],
  ])('gives the list of one at a time with %s', (_case, idAt, clientIdAt) => {
    const held = [entry('m1', undefined, idAt), entry('m2', 'c1', clientIdAt)].sort(compareMessages);
    for (const batch of [
      [entry('m1', 'c1', 30)],
      [entry('m3', undefined, 5), entry('m1', 'c1', 30), entry('m2', 'c9', 40)],
      [entry('m1', 'c1', 30), entry('m1', 'c1', 31), entry('m4', 'c1', 2)],
    ]) {
      expect(mergeMessages(held, batch)).toEqual(batch.reduce(mergedByTheRules, held));
    }
  });

  it.each(CASES)('gives the list of one at a time with %s', (_case, idPool, timePool) => {
    for (let run = 0; run < 300; run += 1) {
      const list = Array.from({ length: run % 15 }, () => randomMessage(idPool, timePool)).reduce(mergedByTheRules, []);
      const batch = Array.from({ length: 1 + (run % 12) }, () => randomMessage(idPool, timePool));
      expect(mergeMessages(list, batch)).toEqual(batch.reduce(mergedByTheRules, list));
    }
  });
});
