// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { ConversationItem } from '../model/conversationTypes';
import { normalizeConversation } from '../model/normalizeConversation';
import { filterConversations, groupConversations } from './groupConversations';

const AGENT = 'agent-1';
const NOW = Date.parse('2026-03-05T12:00:00Z');

/** An open conversation of the agent's, started today, whose visitor last wrote `minutesAgo` before now. */
function conversation(id: string, visitorId: string, minutesAgo: number, fields: Partial<ConversationItem> = {}) {
  return {
    ...normalizeConversation({ id }),
    startedAt: new Date(NOW - 3_600_000).toISOString(),
    status: 'active' as const,
    assignedAgentId: AGENT,
    visitorId,
    lastVisitorMessageAt: new Date(NOW - minutesAgo * 60_000).toISOString(),
    ...fields,
  };
}

const rowIds = (rows: readonly ConversationItem[]) => rows.map((row) => row.id);

describe('the list rows', () => {
  // c3's visitor also has an older closed conversation; the group shows its active one (c2).
  const list = [
    conversation('c1', 'v1', 30),
    conversation('c2', 'v2', 20),
    conversation('c3', 'v2', 5, { status: 'closed', closedAt: new Date(NOW).toISOString() }),
    conversation('c4', 'v4', 10),
  ];

  it.each([
    { label: 'a list in any order', input: () => list, preferActive: false, rows: ['c3', 'c4', 'c1'] },
    {
      label: 'the active conversation stands for its group',
      input: () => list,
      preferActive: true,
      rows: ['c4', 'c2', 'c1'],
    },
    {
      label: 'the filtered list',
      input: () => filterConversations(list, 'mine', AGENT, NOW, '', false),
      preferActive: true,
      rows: ['c4', 'c2', 'c1'],
    },
  ])('are one per visitor, newest first: $label', ({ input, preferActive, rows }) => {
    expect(rowIds(groupConversations(input(), preferActive))).toEqual(rows);
  });
});
