// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { isStaleConversationUpdate } from '../../../core/records/conversationStaleness';
import {
  markConversationClosed,
  mergeConversation,
  mergeKeepingClosed,
  mergeServerConversation,
  upsertConversation,
  upsertConversationFirst,
} from './conversationMerge';
import type { ConversationItem } from './conversationTypes';
import { conversationCamel, NOW } from './fixtures';
import { normalizeConversation } from './normalizeConversation';

const held = normalizeConversation(conversationCamel, undefined, NOW);
const copy = (fields: Partial<ConversationItem> = {}): ConversationItem => ({
  ...normalizeConversation({ id: 'c-1', status: 'active' }, undefined, NOW),
  ...fields,
});

const T = '2026-03-05T01:30:00.123456788Z';
const T_PLUS_1NS = '2026-03-05T01:30:00.123456789Z';

describe('isStaleConversationUpdate', () => {
  it.each([
    ['no cached copy', undefined, { id: 'c', status: 'active' }, false],
    ['another id', { id: 'a', status: 'active' }, { id: 'b', status: 'active' }, false],
    ['an incoming copy without status', { id: 'c', status: 'closed' }, { id: 'c' }, false],
    [
      'an open copy of a closed one',
      { id: 'c', status: 'closed' },
      { id: 'c', status: 'active', updatedAt: T_PLUS_1NS },
      true,
    ],
    [
      'a queue copy as old as the active one',
      { id: 'c', status: 'active', updatedAt: T },
      { id: 'c', status: 'queue', updatedAt: T },
      true,
    ],
    [
      'a queue copy 1 ns newer',
      { id: 'c', status: 'active', updatedAt: T },
      { id: 'c', status: 'queue', updatedAt: T_PLUS_1NS },
      false,
    ],
    [
      'a queue copy over an active one without time',
      { id: 'c', status: 'active' },
      { id: 'c', status: 'queue', updatedAt: T },
      true,
    ],
    [
      'a closed copy, however old',
      { id: 'c', status: 'active', updatedAt: T_PLUS_1NS },
      { id: 'c', status: 'closed', updatedAt: T },
      false,
    ],
    [
      'an active copy 1 ns older',
      { id: 'c', status: 'active', updatedAt: T_PLUS_1NS },
      { id: 'c', status: 'active', updatedAt: T },
      true,
    ],
    [
      'an active copy 1 ns newer',
      { id: 'c', status: 'active', updatedAt: T },
      { id: 'c', status: 'active', updated_at: T_PLUS_1NS },
      false,
    ],
    ['an incoming copy without time', { id: 'c', status: 'active', updatedAt: T }, { id: 'c', status: 'active' }, true],
    ['a cached copy without time', { id: 'c', status: 'active' }, { id: 'c', status: 'active', updatedAt: T }, false],
  ])('%s', (_case, cached, incoming, stale) => {
    expect(isStaleConversationUpdate(cached, incoming)).toBe(stale);
  });
});

describe('mergeConversation', () => {
  it('never reopens a closed conversation and clears its unread count', () => {
    const merged = mergeConversation(
      copy({ status: 'closed', closedAt: '2026-03-05T01:50:00.000Z' }),
      copy({ unread: 3 }),
    );
    expect(merged).toMatchObject({ status: 'closed', unread: 0, closedAt: '2026-03-05T01:50:00.000Z' });
  });

  it('takes every incoming field, with the fallbacks of the held copy', () => {
    const merged = mergeConversation(held, copy({ lastMessage: '', visitor: '访客', source: '在线接入', unread: 1 }));
    expect(merged).toMatchObject({
      lastMessage: held.lastMessage,
      visitorId: 'v-1',
      visitor: '上海｜张三',
      source: '在线接入',
      channelAccountName: '客服号',
      ratingScore: 5,
      unread: 1,
      firstResponseSeconds: undefined,
    });
    expect(mergeConversation(copy({ source: '抖音' }), copy()).source).toBe('抖音');
  });

  it('tells tags not given from an empty list', () => {
    expect(mergeConversation(held, copy()).tags).toEqual(['vip', '新客']);
    expect(mergeConversation(held, copy({ tags: [] })).tags).toEqual([]);
  });

  it('lets a queue copy clear the agent, even by leaving it out', () => {
    expect(mergeConversation(held, copy({ status: 'queue' })).assignedAgentId).toBeUndefined();
    expect(mergeConversation(held, copy()).assignedAgentId).toBe('agent-7');
    expect(mergeConversation(held, copy({ assignedAgentId: 'b' })).assignedAgentId).toBe('b');
  });

  it('keeps the held notes when the copy carried no note field', () => {
    const merged = mergeConversation(held, copy());
    expect(merged.noteTimeline).toEqual(held.noteTimeline);
    expect(merged.notes).toBe('老客户');
    const cleared = mergeConversation(held, normalizeConversation({ id: 'c-1', status: 'active', noteTimeline: [] }));
    expect([cleared.noteTimeline, cleared.notes]).toEqual([[], undefined]);
  });

  it('keeps the first archive time and the later activity time', () => {
    const first = '2026-03-05T01:00:00.000Z';
    const later = '2026-03-05T01:10:00.000Z';
    const merged = mergeConversation(
      copy({ workbenchArchivedAt: first, workbenchActivityAt: later }),
      copy({ workbenchArchivedAt: later, workbenchActivityAt: first }),
    );
    expect([merged.workbenchArchivedAt, merged.workbenchActivityAt]).toEqual([first, later]);
  });

  it('overlays message capabilities and keeps them when the copy has none', () => {
    const cached = copy({ messageCapabilities: { agentPostCloseReply: true, voice: true } });
    expect(mergeConversation(cached, copy({ messageCapabilities: { voice: false } })).messageCapabilities).toEqual({
      agentPostCloseReply: true,
      voice: false,
    });
    expect(mergeConversation(cached, copy({ messageCapabilities: {} })).messageCapabilities).toEqual(
      cached.messageCapabilities,
    );
  });

  it('lets presence and flag follow their own newer times', () => {
    const newerPresence = copy({
      visitorStatus: 'offline',
      visitorPresenceSource: 'widget',
      visitorPresenceUpdatedAt: '2026-03-05T01:58:00Z',
      visitorFlagColor: 'blue',
      visitorFlagUpdatedAt: '2026-03-05T01:00:00Z',
    });
    const merged = mergeConversation(held, newerPresence);
    expect(merged).toMatchObject({
      visitorStatus: 'chatting',
      visitorPresenceUpdatedAt: '2026-03-05T01:59:00.5Z',
      visitorFlagColor: 'red',
      visitorFlagUpdatedAt: '2026-03-05T01:05:00Z',
    });
  });

  const SEEN = '2026-03-05T01:00:00.000Z';
  const LATER = '2026-03-05T01:00:01Z';
  it.each([
    [
      'the newer copy, the older filling its blanks',
      { visitorStatus: 'online', visitorLastSeenAt: SEEN, visitorPresenceSource: 'widget' },
      { visitorStatus: 'offline', visitorPresenceUpdatedAt: LATER },
      {
        visitorStatus: 'offline',
        visitorLastSeenAt: SEEN,
        visitorPresenceSource: 'widget',
        visitorPresenceUpdatedAt: LATER,
      },
    ],
    [
      'the incoming copy on a tie',
      { visitorStatus: 'online', visitorLastSeenAt: SEEN },
      { visitorStatus: ' idle ', visitorLastSeenAt: SEEN, visitorPresenceSource: 'channel' },
      {
        visitorStatus: 'idle',
        visitorLastSeenAt: SEEN,
        visitorPresenceSource: 'channel',
        visitorPresenceUpdatedAt: undefined,
      },
    ],
    [
      'nothing when neither copy knows',
      {},
      {},
      {
        visitorStatus: '',
        visitorLastSeenAt: undefined,
        visitorPresenceSource: undefined,
        visitorPresenceUpdatedAt: undefined,
      },
    ],
  ])('takes the presence of %s', (_case, cachedFields, incomingFields, presence) => {
    const merged = mergeConversation(copy(cachedFields), copy(incomingFields));
    expect({
      visitorStatus: merged.visitorStatus,
      visitorLastSeenAt: merged.visitorLastSeenAt,
      visitorPresenceSource: merged.visitorPresenceSource,
      visitorPresenceUpdatedAt: merged.visitorPresenceUpdatedAt,
    }).toStrictEqual(presence);
  });
});

describe('upserts', () => {
  const other = copy({ id: 'c-0' });
  const list = [other, held];

  it('merges in place, puts new items first and ignores items without id', () => {
    const updated = upsertConversation(list, copy({ unread: 5 }));
    expect(updated.map((entry) => [entry.id, entry.unread])).toEqual([
      ['c-0', 0],
      ['c-1', 5],
    ]);
    expect(upsertConversation(list, copy({ id: 'c-9' })).map((entry) => entry.id)).toEqual(['c-9', 'c-0', 'c-1']);
    expect(upsertConversation(list, copy({ id: undefined }))).toBe(list);
  });

  it('moves the merged item to the front', () => {
    const updated = upsertConversationFirst(list, copy({ unread: 5 }));
    expect(updated.map((entry) => [entry.id, entry.unread])).toEqual([
      ['c-1', 5],
      ['c-0', 0],
    ]);
  });

  it('leaves an upserted active copy of a closed conversation closed', () => {
    const closed = markConversationClosed(held, NOW);
    const [entry] = upsertConversation([closed], copy({ unread: 2 }));
    expect(entry).toMatchObject({ status: 'closed', unread: 0 });
  });
});

describe('server merges', () => {
  it('takes the fresh copy but keeps the account, the archive time and a closed state', () => {
    const cached = markConversationClosed({ ...held, workbenchArchivedAt: '2026-03-05T01:55:00.000Z' }, NOW);
    const fresh = copy({ unread: 4, lastMessage: 'fresh', channelAccountName: undefined });
    expect(mergeServerConversation(cached, fresh)).toMatchObject({
      status: 'closed',
      unread: 0,
      lastMessage: 'fresh',
      channelAccountName: '客服号',
      workbenchArchivedAt: '2026-03-05T01:55:00.000Z',
      tags: undefined,
    });
  });

  it('keeps a locally closed copy with its newer last message', () => {
    const closedLocally = { ...markConversationClosed(held, NOW), lastMessage: '会话已结束' };
    const server = copy({ unread: 3, lastMessage: '旧消息', updatedAt: '2026-03-05T01:00:00Z', tags: ['x'] });
    expect(mergeKeepingClosed(closedLocally, server)).toMatchObject({
      status: 'closed',
      unread: 0,
      lastMessage: '会话已结束',
      updatedAt: closedLocally.updatedAt,
      tags: ['x'],
      notes: '老客户',
    });
    expect(mergeKeepingClosed(copy(), copy({ status: 'closed', unread: 2 }))).toMatchObject({
      status: 'closed',
      unread: 0,
    });
  });

  it('closes an item with the time it was seen closed', () => {
    expect(markConversationClosed(copy({ unread: 2 }), NOW)).toMatchObject({
      status: 'closed',
      unread: 0,
      closedAt: '2026-03-05T02:00:00.000Z',
      updatedAt: '2026-03-05T02:00:00.000Z',
    });
  });
});
