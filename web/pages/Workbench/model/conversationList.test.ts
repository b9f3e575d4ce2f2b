// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { ConversationList } from './conversationList';
import { upsertConversation, upsertConversationFirst } from './conversationMerge';
import type { ConversationItem } from './conversationTypes';
import { conversationCamel, NOW } from './fixtures';
import { normalizeConversation } from './normalizeConversation';

const base = normalizeConversation(conversationCamel, undefined, NOW);
const item = (id: string, unread: number): ConversationItem => ({ ...base, id, unread });

/** The rules as written: a scan for the id, a new list each time. */
function upsertByTheRules(list: readonly ConversationItem[], next: ConversationItem, first: boolean) {
  const index = list.findIndex((entry) => entry.id === next.id);
  if (!next.id) return list;
  if (index < 0) return [next, ...list];
  const merged = upsertConversation([list[index] as ConversationItem], next)[0] as ConversationItem;
  if (first) return [merged, ...list.slice(0, index), ...list.slice(index + 1)];
  return list.map((entry, position) => (position === index ? merged : entry));
}

describe('held conversation lists', () => {
  it('give the lists of upserting one at a time, new ids first', () => {
    let state = 7;
    const below = (count: number) => {
      state = (state * 1103515245 + 12345) % 2147483648;
      return Math.floor((state / 2147483648) * count);
    };
    const start = [item('a', 1), item('b', 2)];
    let byRules: readonly ConversationItem[] = start;
    let arrays: readonly ConversationItem[] = start;
    const held = ConversationList.from(start);
    for (let step = 0; step < 400; step += 1) {
      const next = item(below(5) === 0 ? '' : `c${below(60)}`, below(9));
      const first = below(4) === 0;
      byRules = upsertByTheRules(byRules, next, first);
      arrays = first ? upsertConversationFirst(arrays, next) : upsertConversation(arrays, next);
      if (first) held.upsertFirst(next);
      else held.upsert(next);
      expect(arrays).toEqual(byRules);
    }
    expect(held.items()).toEqual(byRules);
    expect(held.items()).toBe(held.items());
    expect(held.size).toBe(byRules.length);
  });

  it('keeps an older list as it was when a newer one grows from it', () => {
    const older = upsertConversation([item('a', 1)], item('b', 1));
    const newer = upsertConversation(older, item('c', 1));
    const sibling = upsertConversation(older, item('d', 1));
    expect(upsertConversation(older, item('c', 5)).map((entry) => [entry.id, entry.unread])).toEqual([
      ['c', 5],
      ['b', 1],
      ['a', 1],
    ]);
    expect(sibling.map((entry) => entry.id)).toEqual(['d', 'b', 'a']);
    expect(upsertConversation(sibling, item('c', 2)).map((entry) => entry.id)).toEqual(['c', 'd', 'b', 'a']);
    expect(newer.map((entry) => entry.id)).toEqual(['c', 'b', 'a']);
  });

  it('updates and removes held entries', () => {
    const held = ConversationList.from([item('a', 1), item('b', 2), item('a', 9)]);
    held.update('b', (entry) => ({ ...entry, unread: 0 }));
    held.remove('a');
    expect(held.items().map((entry) => [entry.id, entry.unread])).toEqual([['b', 0]]);
    expect(held.get('b')?.unread).toBe(0);
  });
});
