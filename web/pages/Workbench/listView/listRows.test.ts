// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { ConversationList } from '../model/conversationList';
import type { ConversationItem, WorkbenchTab } from '../model/conversationTypes';
import { normalizeConversation } from '../model/normalizeConversation';
import { filterConversations, groupConversations } from './groupConversations';
import { ListRows, type RowQuery } from './listRows';

const AGENT = 'agent-1';
const NOW = Date.parse('2026-03-05T12:00:00Z');
const base = normalizeConversation({ id: 'base' });

/** The rows as the page derived them before: every entry filtered and grouped again. */
function fullRows(list: readonly ConversationItem[], query: RowQuery): ConversationItem[] {
  const { tab, agentId, now, keyword, unreadOnly } = query;
  const shown = filterConversations(list, tab, agentId, now, keyword, unreadOnly);
  return tab === 'queue' ? shown : groupConversations(shown, tab === 'mine');
}

function randomSource(seed: number) {
  let state = seed;
  return (count: number) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return Math.floor((state / 2147483648) * count);
  };
}

const STATUSES = ['active', 'active', 'closed', 'queue'] as const;

/**
 * A conversation drawn from a few visitors, statuses, agents and times, so that groups form,
 * entries move between tabs and groups, and many share their activity time.
 */
function drawConversation(below: (count: number) => number): ConversationItem {
  const minutes = below(6) * 10;
  return {
    ...base,
    id: `c${below(40)}`,
    status: STATUSES[below(STATUSES.length)] ?? 'active',
    assignedAgentId: below(5) === 0 ? 'agent-2' : AGENT,
    visitorId: below(6) === 0 ? '' : `v${below(15)}`,
    visitor: `访客${below(3)}`,
    lastMessage: below(2) ? '你好' : '价格',
    startedAt: new Date(NOW - 3_600_000).toISOString(),
    lastVisitorMessageAt: minutes ? new Date(NOW - minutes * 60_000).toISOString() : undefined,
    unread: below(3),
  };
}

const QUERIES: { label: string; query: Partial<RowQuery> }[] = [
  { label: '聊天', query: { tab: 'mine' } },
  { label: '排队', query: { tab: 'queue' } },
  { label: '最近', query: { tab: 'recent' } },
  { label: '聊天 with a search', query: { tab: 'mine', keyword: '价格' } },
  { label: '最近 with unread only', query: { tab: 'recent', unreadOnly: true } },
  { label: '排队 with a search and unread only', query: { tab: 'queue', keyword: '访客1', unreadOnly: true } },
];

const queryOf = (query: Partial<RowQuery>): RowQuery => ({
  tab: 'mine' as WorkbenchTab,
  agentId: AGENT,
  now: NOW,
  keyword: '',
  unreadOnly: false,
  ...query,
});

describe('the list rows derived again for what changed', () => {
  it.each(QUERIES)('equal every entry derived again: $label', ({ query }) => {
    const below = randomSource(20260305);
    const held = ConversationList.from(Array.from({ length: 30 }, () => drawConversation(below)));
    const rows = new ListRows();
    const asked = queryOf(query);
    for (let step = 0; step < 300; step += 1) {
      // Slices of one to a dozen changes, some left underived as when a render is skipped.
      for (let change = below(12); change >= 0; change -= 1) {
        const item = drawConversation(below);
        const kind = below(10);
        if (kind < 4) held.upsert(item);
        else if (kind < 7) held.upsertFirst(item);
        else if (kind < 9) held.update(item.id ?? '', (entry) => ({ ...entry, unread: below(3), status: item.status }));
        else held.remove(item.id ?? '');
      }
      if (below(5) === 0) continue;
      const list = held.items();
      expect(rows.derive(list, asked)).toEqual(fullRows(list, asked));
    }
  });

  it('keep their identity while nothing they show changed', () => {
    const below = randomSource(7);
    const held = ConversationList.from(Array.from({ length: 30 }, () => drawConversation(below)));
    const rows = new ListRows();
    const query = queryOf({ tab: 'mine' });
    const first = rows.derive(held.items(), query);
    held.update('not-held', (entry) => entry);
    expect(rows.derive(held.items(), query)).toBe(first);
    held.upsert({ ...drawConversation(below), id: 'new', status: 'queue' });
    expect(rows.derive(held.items(), query)).toBe(first);
  });

  it.each([
    {
      label: 'a plain array',
      list: () => Array.from({ length: 30 }, (_, index) => drawConversation(randomSource(index))),
    },
    {
      label: 'an array the list made before its latest change',
      list: () => {
        const held = ConversationList.from([]);
        const below = randomSource(3);
        for (let index = 0; index < 30; index += 1) held.upsert(drawConversation(below));
        const older = held.items();
        held.upsertFirst(drawConversation(below));
        return older;
      },
    },
  ])('are all derived anew from $label', ({ list }) => {
    const rows = new ListRows();
    for (const { query } of QUERIES)
      expect(rows.derive(list(), queryOf(query))).toEqual(fullRows(list(), queryOf(query)));
  });

  it('follow the list made from the array they were derived from', () => {
    const below = randomSource(5);
    const array = Array.from({ length: 40 }, (_, index) => ({ ...drawConversation(below), id: `c${index}` }));
    const rows = new ListRows();
    const query = queryOf({ tab: 'mine' });
    rows.derive(array, query);
    const held = ConversationList.from(array);
    for (let step = 0; step < 50; step += 1) {
      held.upsertFirst(drawConversation(below));
      held.update(`c${below(40)}`, (entry) => ({ ...entry, unread: below(3) }));
      expect(rows.derive(held.items(), query)).toEqual(fullRows(held.items(), query));
    }
  });

  it('are derived anew after more changes than the list keeps', () => {
    const below = randomSource(11);
    const held = ConversationList.from(Array.from({ length: 30 }, () => drawConversation(below)));
    const rows = new ListRows();
    const query = queryOf({ tab: 'mine' });
    rows.derive(held.items(), query);
    for (let change = 0; change < 5000; change += 1) held.upsertFirst(drawConversation(below));
    expect(rows.derive(held.items(), query)).toEqual(fullRows(held.items(), query));
  });
});
