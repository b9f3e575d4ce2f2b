// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  conversationPresenceDisplay,
  conversationPresenceView,
  hasTrustedPresence,
  isPresenceNewer,
  isVisitorOnline,
  mergeProfilePresence,
  mergeVisitorPresence,
  presenceSourceFields,
  relativeTimeText,
  visitorPresenceDisplay,
  visitorPresenceView,
} from './visitorPresence';

const NOW = Date.parse('2026-03-05T02:00:00Z');
const ago = (seconds: number) => new Date(NOW - seconds * 1000).toISOString();

describe('presence views', () => {
  const trusted = { visitorPresenceSource: 'widget', visitorPresenceUpdatedAt: ago(30) };

  it.each([
    [
      'an idle visitor seen 30 s ago that no source reported',
      { status: 'idle', lastSeenAt: ago(30) },
      'online',
      '浏览中',
    ],
    ['the same reported by the widget', { status: 'idle', lastSeenAt: ago(30), ...trusted }, 'offline', '离线 30 秒前'],
    ['an online visitor seen 89 s ago', { visitorStatus: 'online', visitorLastSeenAt: ago(89) }, 'online', '访客在线'],
    [
      'an online visitor seen 2 min ago',
      { visitorStatus: 'online', visitorLastSeenAt: ago(120) },
      'offline',
      '离线 2 分钟前',
    ],
    ['an invited visitor', { status: 'invited' }, 'online', '已邀请'],
    ['a blacklisted visitor', { status: 'blacklisted', lastSeenAt: ago(1) }, 'blocked', '已拉黑'],
    ['an offline visitor without a time', { status: 'offline' }, 'offline', '访客离线'],
    ['an unknown status seen lately', { status: 'x', lastSeenAt: ago(5) }, 'unknown', '最近活跃 刚刚'],
    ['nothing known', {}, 'unknown', '访客状态未知'],
  ])('90-second view of %s', (_case, record, state, label) => {
    expect(visitorPresenceView(record, NOW)).toMatchObject({ state, label });
  });

  it.each([
    [
      'an online visitor seen 2 min ago',
      { visitorStatus: 'online', visitorLastSeenAt: ago(120) },
      'online',
      '访客在线',
    ],
    [
      'an online visitor seen 11 min ago',
      { visitorStatus: 'online', visitorLastSeenAt: ago(660) },
      'offline',
      '离线 11 分钟前',
    ],
    ['an offline visitor without trust or time', { status: 'offline' }, 'unknown', '访客状态未知'],
    ['an offline visitor the widget reported', { status: 'offline', ...trusted }, 'offline', '访客离线'],
  ])('10-minute view of %s', (_case, record, state, label) => {
    expect(visitorPresenceDisplay(record, NOW)).toMatchObject({ state, label });
  });

  it('shows a closed conversation as ended, keeping the last-seen text', () => {
    const record = { status: 'closed', visitorStatus: 'online', visitorLastSeenAt: ago(40) };
    const ended = { state: 'offline', label: '已结束', badgeStatus: 'default', lastSeenText: '40 秒前' };
    expect(conversationPresenceView(record, NOW)).toEqual(ended);
    expect(conversationPresenceDisplay(record, NOW)).toEqual(ended);
  });

  it('tells online, trusted and newer presence', () => {
    expect(isVisitorOnline({ status: 'chatting', lastSeenAt: ago(89) }, NOW)).toBe(true);
    expect(isVisitorOnline({ status: 'chatting', lastSeenAt: ago(90) }, NOW)).toBe(false);
    expect(hasTrustedPresence({ visitor_presence_source: 'Channel', visitor_presence_updated_at: ago(1) })).toBe(true);
    expect(hasTrustedPresence({ visitorPresenceSource: 'agent', visitorPresenceUpdatedAt: ago(1) })).toBe(false);
    expect(
      isPresenceNewer({ visitorPresenceUpdatedAt: '2026-03-05T02:00:00.000000002Z' }, '2026-03-05T02:00:00.000000001Z'),
    ).toBe(true);
  });

  it('reads the presence source from the visitor object when the record has none', () => {
    expect(
      presenceSourceFields({ visitor: { visitorPresenceSource: 'widget', visitorPresenceUpdatedAt: ago(1) } }),
    ).toEqual({
      visitorPresenceSource: 'widget',
      visitorPresenceUpdatedAt: ago(1),
    });
  });
});

describe('presence merges', () => {
  it('takes the strictly later presence, the second on a tie, each field falling back', () => {
    const older = {
      visitorStatus: 'online',
      visitorPresenceUpdatedAt: '2026-03-05T02:00:00.000000001Z',
      lastSeenAt: ago(9),
    };
    const newer = { status: 'offline', visitorPresenceUpdatedAt: '2026-03-05T02:00:00.000000002Z' };
    expect(mergeVisitorPresence(older, newer)).toEqual({
      visitorStatus: 'offline',
      visitorLastSeenAt: ago(9),
      visitorPresenceSource: undefined,
      visitorPresenceUpdatedAt: '2026-03-05T02:00:00.000000002Z',
    });
    expect(mergeVisitorPresence({ visitorStatus: 'a' }, { visitorStatus: 'b' }).visitorStatus).toBe('b');
  });

  it('merges profiles by their own status field', () => {
    const merged = mergeProfilePresence(
      { status: 'online', lastSeenAt: ago(1) },
      { status: 'offline', lastSeenAt: ago(60) },
    );
    expect(merged).toMatchObject({ status: 'online', lastSeenAt: ago(1) });
  });
});

describe('relativeTimeText', () => {
  it.each([
    [19, '刚刚'],
    [20, '20 秒前'],
    [59 * 60, '59 分钟前'],
    [23 * 3600, '23 小时前'],
    [6 * 86400, '6 天前'],
    [-30, '刚刚'],
  ])('%i s ago', (seconds, text) => {
    expect(relativeTimeText(ago(seconds), NOW)).toBe(text);
  });

  it('writes the local date after a week, and nothing for no time', () => {
    expect(relativeTimeText(ago(7 * 86400), NOW)).toMatch(/^2026-02-2[56]$/);
    expect(relativeTimeText('garbage', NOW)).toBe('');
  });
});
