// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { VisitorStateMeta } from '../../../core/tables/statusTables';
import { visitorPresenceView } from '../../../core/visitors/visitorPresence';
import { isOnlineAt } from './presence';
import { buildRow } from './visitorRow';

const NOW = Date.parse('2026-12-16T10:00:00.000Z');
const ago = (seconds: number) => new Date(NOW - seconds * 1000).toISOString();
const reported = (by: string, seconds: number) => ({
  visitorPresenceSource: by,
  visitorPresenceUpdatedAt: ago(seconds),
});

// The workbench judges a visitor by the 90-second presence view; this page must answer alike.
describe('the visitors page and the workbench judge one visitor alike', () => {
  it.each([
    ['idle, seen 30 s ago, no trusted source', { visitorStatus: 'idle', visitorLastSeenAt: ago(30) }, '浏览中'],
    [
      'offline, seen 30 s ago, an unknown source',
      { visitorStatus: 'offline', ...reported('server', 30), visitorLastSeenAt: ago(30) },
      '浏览中',
    ],
    [
      'idle, seen 30 s ago, reported by the widget',
      { visitorStatus: 'idle', visitorLastSeenAt: ago(30), ...reported('widget', 30) },
      '空闲',
    ],
    [
      'offline, seen 30 s ago, reported by the channel',
      { visitorStatus: 'offline', visitorLastSeenAt: ago(30), ...reported('channel', 30) },
      '空闲',
    ],
    ['idle, seen 91 s ago, no trusted source', { visitorStatus: 'idle', visitorLastSeenAt: ago(91) }, '空闲'],
    ['browsing, seen 89 s ago', { visitorStatus: 'browsing', visitorLastSeenAt: ago(89) }, '浏览中'],
    ['online, seen 2 minutes ago', { visitorStatus: 'online', visitorLastSeenAt: ago(120) }, '空闲'],
    ['blacklisted, seen now', { visitorStatus: 'blacklisted', visitorLastSeenAt: ago(0) }, '空闲'],
  ])('%s', (_name, record, shown) => {
    const workbenchOnline = visitorPresenceView(record, NOW).state === 'online';
    const row = buildRow({ id: 'v1', ...record }, NOW);
    expect(isOnlineAt(record, NOW)).toBe(workbenchOnline);
    expect(isOnlineAt(row, NOW)).toBe(workbenchOnline);
    expect(VisitorStateMeta[row.status].text).toBe(shown);
    expect(shown !== '空闲').toBe(workbenchOnline);
  });

  it('the idle visitor no trusted source reported shows as browsing on both', () => {
    const record = { visitorStatus: 'idle', visitorLastSeenAt: ago(30) };
    expect(visitorPresenceView(record, NOW).label).toBe('浏览中');
    expect(VisitorStateMeta[buildRow({ id: 'v1', ...record }, NOW).status].text).toBe('浏览中');
  });
});
