// @vitest-environment node
import { afterAll, describe, expect, it } from 'vitest';
import { AGENT_ID } from './fixtures';
import {
  conversationTabQuery,
  hadActivityToday,
  isConversationInTab,
  missingFromCompletePage,
  tabOfConversation,
} from './conversationTabs';
import type { ConversationItem } from './conversationTypes';
import { normalizeConversation } from './normalizeConversation';

// Tab membership follows the UTC+8 calendar day, never the machine's: prove it from New York,
// whose days begin 13 hours later.
const machineZone = process.env.TZ;
process.env.TZ = 'America/New_York';
afterAll(() => {
  process.env.TZ = machineZone;
});

const at = (iso: string) => Date.parse(iso);

function item(fields: Partial<ConversationItem>): ConversationItem {
  return { ...normalizeConversation({ id: 'c' }), assignedAgentId: AGENT_ID, ...fields };
}

describe('tabs by the UTC+8 day', () => {
  it('runs in a zone far from UTC+8', () => {
    expect(new Date(at('2026-03-05T12:00:00Z')).getTimezoneOffset()).toBe(300);
  });

  // 23:59 on 5 March in UTC+8 is 10:59 on 5 March in New York.
  const closedLate = item({ status: 'closed', closedAt: '2026-03-05T15:59:00.000Z' });

  it.each([
    ['a minute before midnight UTC+8', '2026-03-05T15:59:59Z', 'mine'],
    ['at midnight UTC+8, still 5 March in New York', '2026-03-05T16:00:00Z', 'recent'],
  ])('keeps a closed conversation in 聊天 for the rest of its day: %s', (_when, now, tab) => {
    expect(tabOfConversation(closedLate, AGENT_ID, at(now))).toBe(tab);
  });

  it('counts a day in UTC+8 that New York splits in two', () => {
    // 00:30 and 14:00 on 6 March in UTC+8; 11:30 on 5 March and 01:00 on 6 March in New York.
    const started = item({ status: 'closed', startedAt: '2026-03-05T16:30:00.000Z' });
    expect(hadActivityToday(started, at('2026-03-06T06:00:00Z'))).toBe(true);
    expect(tabOfConversation(started, AGENT_ID, at('2026-03-06T06:00:00Z'))).toBe('mine');
  });

  it('moves an archived closed conversation to 最近 at once', () => {
    const archived = { ...closedLate, workbenchArchivedAt: '2026-03-05T15:59:30.000Z' };
    expect(tabOfConversation(archived, AGENT_ID, at('2026-03-05T15:59:40Z'))).toBe('recent');
  });
});

describe('tabOfConversation', () => {
  const now = at('2026-03-07T04:00:00Z');
  const olderActive = item({ status: 'active', startedAt: '2026-03-01T04:00:00.000Z' });

  it.each([
    ['a queued conversation', item({ status: 'queue' }), 'queue'],
    [
      'an old active one whose visitor is online',
      { ...olderActive, visitorStatus: 'online', visitorLastSeenAt: '2026-03-07T03:58:00.000Z' },
      'mine',
    ],
    [
      'an old active one whose visitor the widget reports offline',
      {
        ...olderActive,
        visitorStatus: 'offline',
        visitorLastSeenAt: '2026-03-07T03:58:00.000Z',
        visitorPresenceSource: 'widget',
        visitorPresenceUpdatedAt: '2026-03-07T03:58:00.000Z',
      },
      'recent',
    ],
    ['an old active one whose visitor is unknown', olderActive, 'recent'],
    ['one of another agent', { ...olderActive, startedAt: '2026-03-07T03:00:00.000Z', assignedAgentId: 'x' }, 'recent'],
  ])('%s', (_name, conversation, tab) => {
    expect(tabOfConversation(conversation, AGENT_ID, now)).toBe(tab);
  });

  it('checks the record and the agent for 聊天', () => {
    const record = { id: 'c', status: 'active', assignedAgentId: AGENT_ID, startedAt: '2026-03-07T03:00:00Z' };
    expect(isConversationInTab(record, 'mine', AGENT_ID, undefined, now)).toBe(true);
    expect(isConversationInTab(record, 'mine', '', undefined, now)).toBe(false);
    expect(isConversationInTab(record, 'mine', 'other', undefined, now)).toBe(false);
    expect(isConversationInTab({ ...record, status: 'archived' }, 'recent', AGENT_ID, undefined, now)).toBe(false);
  });
});

describe('tab queries and complete pages', () => {
  it.each([
    ['mine', AGENT_ID, { orderBy: 'updatedAt', order: 'DESC', limit: 20, offset: 0, view: 'chat' }],
    ['queue', '', { orderBy: 'updatedAt', order: 'DESC', limit: 20, offset: 0, status: 'queue' }],
    ['recent', AGENT_ID, { orderBy: 'updatedAt', order: 'DESC', limit: 30, offset: 0, view: 'recent' }],
    ['mine', '', undefined],
    ['recent', '', undefined],
  ] as const)('%s for agent %o', (tab, agentId, query) => {
    expect(conversationTabQuery(tab, agentId)).toEqual(query);
  });

  it('drops only what a complete first page leaves out', () => {
    expect(missingFromCompletePage(['a', 'b', ''], ['b'], { offset: 0, count: 1, total: 1 })).toEqual(['a']);
    expect(missingFromCompletePage(['a'], ['b'], { offset: 0, count: 1, total: 2 })).toBeUndefined();
    expect(missingFromCompletePage(['a'], ['b'], { offset: 20, count: 1, total: 21 })).toBeUndefined();
  });
});
