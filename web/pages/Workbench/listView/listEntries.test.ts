// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { ConversationList } from '../model/conversationList';
import type { ConversationItem, WorkbenchTab } from '../model/conversationTypes';
import { normalizeConversation } from '../model/normalizeConversation';
import { ListEntries } from './listEntries';
import { ListRows } from './listRows';

const AGENT = 'agent-1';
const NOW = Date.parse('2026-03-05T12:00:00Z');
const base = normalizeConversation({ id: 'base' });

function randomSource(seed: number) {
  let state = seed;
  return (count: number) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return Math.floor((state / 2147483648) * count);
  };
}

/** Visitors seen now or long ago, a few times shared by many rows, some pinned. */
function drawConversation(below: (count: number) => number): ConversationItem {
  const minutes = below(4) * 10;
  return {
    ...base,
    id: `c${below(40)}`,
    status: below(5) === 0 ? 'closed' : 'active',
    assignedAgentId: AGENT,
    visitorId: `v${below(25)}`,
    startedAt: new Date(NOW - 3_600_000).toISOString(),
    lastVisitorMessageAt: minutes ? new Date(NOW - minutes * 60_000).toISOString() : undefined,
    visitorStatus: 'online',
    visitorLastSeenAt: new Date(NOW - (below(2) ? 1000 : 3_600_000)).toISOString(),
    unread: below(3),
  };
}

describe('the list entries sorted in for what changed', () => {
  it.each<{ tab: WorkbenchTab; offlineCollapsed: boolean }>([
    { tab: 'mine', offlineCollapsed: false },
    { tab: 'mine', offlineCollapsed: true },
    { tab: 'recent', offlineCollapsed: false },
    { tab: 'queue', offlineCollapsed: false },
  ])('equal all rows sorted again: $tab, offline collapsed $offlineCollapsed', ({ tab, offlineCollapsed }) => {
    const below = randomSource(99);
    const held = ConversationList.from(Array.from({ length: 30 }, () => drawConversation(below)));
    const rows = new ListRows();
    const entries = new ListEntries();
    const pins = ['c3', 'c7', 'c11'];
    for (let step = 0; step < 200; step += 1) {
      for (let change = below(8); change >= 0; change -= 1) {
        const item = drawConversation(below);
        if (below(3)) held.upsert(tab === 'queue' ? { ...item, status: 'queue', assignedAgentId: '' } : item);
        else held.remove(item.id ?? '');
      }
      const shown = rows.derive(held.items(), { tab, agentId: AGENT, now: NOW, keyword: '', unreadOnly: false });
      if (below(4) === 0) continue;
      const query = { tab, presenceNow: NOW, pins, offlineCollapsed };
      expect(entries.derive(shown, query)).toEqual(new ListEntries().derive(shown, query));
    }
  });
});
