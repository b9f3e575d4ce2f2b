// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  applyMessageActivity,
  applyVisitorActivity,
  messageActivityPatch,
  visitorActivityFromMessage,
} from './conversationActivity';
import {
  channelOrFallback,
  conversationIdFromSearch,
  formatDuration,
  isMissingConversationError,
  listTimeLabel,
  numberOrUnset,
  secondsSince,
  tabFromSearch,
  visitorRecordStatus,
} from './conversationHelpers';
import { formatFileSize } from '../../../core/text/fileSize';
import { compareConversationRows, conversationSortTime, sortByActivity } from './conversationOrder';
import type { ConversationItem } from './conversationTypes';
import { NOW } from './fixtures';
import { normalizeConversation } from './normalizeConversation';
import { createSelectionTracker } from './selectionTracker';

const conversation = (fields: Partial<ConversationItem> = {}): ConversationItem => ({
  ...normalizeConversation({ id: 'c', status: 'active' }, undefined, NOW),
  lastVisitorMessageAt: '2026-03-05T01:00:00.000000001Z',
  lastAgentReplyAt: '2026-03-05T01:05:00.000Z',
  ...fields,
});

describe('activity from messages', () => {
  it.each([
    [{ senderType: 'visitor', sentAt: '2026-03-05T01:10:00.5Z' }, { lastVisitorMessageAt: '2026-03-05T01:10:00.5Z' }],
    [{ sender_type: 'Agent', created_at: '2026-03-05T01:06:00Z' }, { lastAgentReplyAt: '2026-03-05T01:06:00Z' }],
    [{ senderType: 'agent', sentAt: '2026-03-05T01:04:00Z' }, {}],
    [{ senderType: 'system', sentAt: '2026-03-05T01:10:00Z' }, {}],
  ])('%o moves %o', (message, patch) => {
    expect(messageActivityPatch(conversation(), message)).toEqual(patch);
  });

  it('moves the activity time forward and takes newer presence from the message', () => {
    const updated = applyMessageActivity(conversation({ workbenchActivityAt: '2026-03-05T01:00:00.000Z' }), {
      senderType: 'visitor',
      sentAt: '2026-03-05T01:10:00Z',
      workbench_activity_at: '2026-03-05T01:10:00Z',
      visitorStatus: 'Online',
      visitorPresenceSource: 'widget',
      visitorPresenceUpdatedAt: '2026-03-05T01:10:00Z',
    });
    expect(updated).toMatchObject({
      lastVisitorMessageAt: '2026-03-05T01:10:00Z',
      workbenchActivityAt: '2026-03-05T01:10:00.000Z',
      visitorStatus: 'online',
      visitorPresenceSource: 'widget',
    });
  });

  it('turns a visitor message into activity that updates the row and presence', () => {
    const raw = { senderType: 'visitor', contentHtml: '<p>在吗[微笑]</p>', sentAt: '2026-03-05T01:20:00.000Z' };
    const activity = visitorActivityFromMessage(raw, { content: 'ignored' }, NOW);
    expect(activity.content).toBe('在吗\u{1F60A}');
    const updated = applyVisitorActivity(conversation({ visitorStatus: 'offline' }), activity);
    expect(updated).toMatchObject({
      lastMessage: '在吗\u{1F60A}',
      time: activity.time,
      updatedAt: '2026-03-05T01:20:00.000Z',
      lastVisitorMessageAt: '2026-03-05T01:20:00.000Z',
      visitorLastSeenAt: '2026-03-05T01:20:00.000Z',
      visitorStatus: 'chatting',
    });
    expect(applyVisitorActivity(conversation({ visitorStatus: 'blacklisted' }), activity).visitorStatus).toBe(
      'blacklisted',
    );
  });

  it('leaves the row text of an older activity and trusted newer presence alone', () => {
    const trusted = conversation({
      lastMessage: 'newest',
      visitorStatus: 'offline',
      visitorPresenceSource: 'channel',
      visitorPresenceUpdatedAt: '2026-03-05T01:30:00Z',
    });
    const updated = applyVisitorActivity(trusted, { at: '2026-03-05T00:50:00.000Z', content: 'old', time: '08:50' });
    expect(updated).toMatchObject({ lastMessage: 'newest', visitorStatus: 'offline' });
  });
});

describe('orders', () => {
  it('sorts by the latest activity, keeping ties in order', () => {
    const items = [
      conversation({
        id: 'a',
        lastVisitorMessageAt: undefined,
        lastAgentReplyAt: undefined,
        startedAt: '2026-03-05T01:00:00Z',
      }),
      conversation({ id: 'b' }),
      conversation({ id: 'c' }),
      conversation({ id: 'd', lastAgentReplyAt: '2026-03-05T01:50:00Z' }),
    ];
    expect(sortByActivity(items).map((item) => item.id)).toEqual(['d', 'b', 'c', 'a']);
  });

  it('labels rows by the last exchange, else the start, else the creation', () => {
    expect(conversationSortTime({ startedAt: '2026-03-05T01:00:00Z', createdAt: '2026-03-05T02:00:00Z' })).toBe(
      Date.parse('2026-03-05T01:00:00Z'),
    );
    expect(conversationSortTime({ createdAt: '2026-03-05T02:00:00Z' })).toBe(Date.parse('2026-03-05T02:00:00Z'));
  });

  it('puts online, then pinned, then later rows first', () => {
    const rows = [
      { id: 1, online: false, pinned: true, sortTime: 9 },
      { id: 2, online: true, pinned: false, sortTime: 1 },
      { id: 3, online: true, pinned: true, sortTime: 0 },
      { id: 4, online: true, pinned: false, sortTime: 5 },
    ];
    expect(rows.sort(compareConversationRows).map((row) => row.id)).toEqual([3, 4, 2, 1]);
  });
});

describe('small helpers', () => {
  const local = (y: number, m: number, d: number, h = 9, min = 5) => new Date(y, m - 1, d, h, min).getTime();
  const now = local(2026, 3, 5, 15, 0);

  it.each([
    [formatFileSize(1023), '1023 B'],
    [formatFileSize(1536), '2 KB'],
    [formatFileSize(1572864), '1.5 MB'],
    [formatDuration(undefined), '--'],
    [formatDuration(-1), '--'],
    [formatDuration(59), '59s'],
    [formatDuration(3599), '59m'],
    [formatDuration(7500), '2h 5m'],
    [secondsSince('garbage', now), undefined],
    [secondsSince(now + 5000, now), 0],
    [listTimeLabel(local(2026, 3, 5), now), '09:05'],
    [listTimeLabel(local(2026, 3, 4, 23, 59), now), '昨天'],
    [listTimeLabel(local(2026, 3, 5) + 59_999, now), '09:05'],
    [listTimeLabel(local(2026, 3, 5, 0, 0) + 59_999, now), '00:00'],
    [listTimeLabel(local(2026, 3, 5, 0, 0) - 1, now), '昨天'],
    [listTimeLabel(local(2026, 1, 2), now), '01-02'],
    [listTimeLabel(local(2025, 12, 31), now), '2025-12-31'],
    [listTimeLabel('not a time', now), 'not a time'],
    [listTimeLabel(undefined, now), ''],
    [tabFromSearch('?tab=queue'), 'queue'],
    [tabFromSearch(new URLSearchParams('tab=other')), 'mine'],
    [conversationIdFromSearch('?conversationId=c%201'), 'c 1'],
    [conversationIdFromSearch(''), ''],
    [visitorRecordStatus({ visitorStatus: ' Online ' }), 'online'],
    [channelOrFallback('百度'), 'baidu'],
    [channelOrFallback('nothing', 'unknown'), 'unknown'],
    [numberOrUnset('12'), 12],
    [numberOrUnset(''), undefined],
    [numberOrUnset('x'), undefined],
    [isMissingConversationError({ status: '404' }), true],
    [isMissingConversationError({ status: 500 }), false],
    [isMissingConversationError('404'), false],
  ])('%#: %o', (actual, expected) => {
    expect(actual).toEqual(expected);
  });
});

describe('createSelectionTracker', () => {
  it('makes every earlier token stale when the selection, scope or visibility changes', () => {
    const tracker = createSelectionTracker();
    tracker.reset('scope-1');
    tracker.select('c-1');
    const token = tracker.capture();
    expect(tracker.isCurrent(token)).toBe(true);
    tracker.syncSelection('c-1');
    expect(tracker.isCurrent(token)).toBe(true);
    tracker.suspend();
    expect(tracker.isCurrent(token)).toBe(false);
    tracker.select('c-1');
    tracker.markReady('c-1');
    const ready = tracker.capture();
    expect(tracker.canFollow(ready, 'c-1', true)).toBe(true);
    expect(tracker.canFollow(ready, 'c-1', false)).toBe(false);
    expect(tracker.canFollow(ready, 'c-2', true)).toBe(false);
    expect(tracker.canFollow(token, 'c-1', true)).toBe(false);
    tracker.reset('scope-2');
    expect(tracker.isCurrent(ready)).toBe(false);
    expect(tracker.capture()).toEqual({ scope: 'scope-2', conversationId: '', revision: 5, ready: false });
  });

  it('holds no token current without a scope', () => {
    const tracker = createSelectionTracker();
    tracker.select('c-1');
    expect(tracker.isCurrent(tracker.capture())).toBe(false);
  });
});
