// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { isOnlineAt, isPresenceLaterThan } from './presence';
import {
  applySnapshot,
  applyUpdate,
  EMPTY_LIST,
  filterRows,
  keepShownRows,
  NO_FILTERS,
  nextOfflineAt,
  onlineRowsAt,
  type VisitorListState,
} from './visitorList';
import { buildRow, mergeRow, rowAt } from './visitorRow';

const NOW = Date.parse('2026-12-16T10:00:00.000Z');
const iso = (msBefore: number) => new Date(NOW - msBefore).toISOString();

const visitor = (id: string, fields: Record<string, unknown> = {}) => ({
  id,
  name: `访客${id}`,
  visitorStatus: 'browsing',
  lastSeenAt: iso(1000),
  createdAt: iso(60_000),
  currentPage: 'https://shop.example/Products',
  ...fields,
});

const snapshot = (records: unknown[], observedAt = iso(0), state: VisitorListState = EMPTY_LIST) =>
  applySnapshot(state, records, observedAt, state.cache, NOW);

describe('presence times compare to the nanosecond', () => {
  it.each([
    ['2026-12-16T10:00:00.123456790Z', '2026-12-16T10:00:00.123456789Z', true],
    ['2026-12-16T10:00:00.123456789Z', '2026-12-16T10:00:00.123456789Z', false],
    ['2026-12-16T18:00:00.123456790+08:00', '2026-12-16T10:00:00.123456789Z', true],
    ['2026-12-16T10:00:00.123Z', '2026-12-16T10:00:00.123000001Z', false],
    ['', '2026-12-16T10:00:00Z', false],
  ])('%s later than %s: %s', (time, than, later) => {
    expect(isPresenceLaterThan({ visitorPresenceUpdatedAt: time }, than)).toBe(later);
  });

  it('reads the presence time before the last sighting, also snake_case and nested', () => {
    const than = '2026-12-16T10:00:00.000000005Z';
    expect(isPresenceLaterThan({ visitor_presence_updated_at: '2026-12-16T10:00:00.000000006Z' }, than)).toBe(true);
    expect(isPresenceLaterThan({ visitor: { visitorPresenceUpdatedAt: '2026-12-16T10:00:00.000000006Z' } }, than)).toBe(
      true,
    );
    expect(
      isPresenceLaterThan(
        { visitorPresenceUpdatedAt: '2026-12-16T10:00:00.000000004Z', lastSeenAt: '2026-12-16T11:00:00Z' },
        than,
      ),
    ).toBe(false);
  });
});

const REPORTED = { visitorPresenceSource: 'widget', visitorPresenceUpdatedAt: iso(0) };

describe('the 90 s online rule', () => {
  it.each([
    ['browsing seen 89 s ago', { visitorStatus: 'browsing', lastSeenAt: iso(89_000) }, true],
    ['browsing seen 90 s ago', { visitorStatus: 'browsing', lastSeenAt: iso(90_000) }, true],
    ['browsing seen 90.001 s ago', { visitorStatus: 'browsing', lastSeenAt: iso(90_001) }, false],
    ['seen in the future', { visitorStatus: 'online', lastSeenAt: iso(-60_000) }, true],
    ['chatting with a capital and blanks', { visitorStatus: ' Chatting ', lastSeenAt: iso(0) }, true],
    ['invited', { status: 'invited', last_seen_at: iso(0) }, true],
    ['idle as the widget reported it', { visitorStatus: 'idle', lastSeenAt: iso(0), ...REPORTED }, false],
    ['offline as the channel reported it', { visitor_status: 'offline', last_seen_at: iso(0), ...REPORTED }, false],
    ['idle that no trusted source reported, seen 30 s ago', { visitorStatus: 'idle', lastSeenAt: iso(30_000) }, true],
    ['idle that no trusted source reported, seen 91 s ago', { visitorStatus: 'idle', lastSeenAt: iso(91_000) }, false],
    ['blocked', { visitorStatus: 'blocked', lastSeenAt: iso(0) }, false],
    ['a status of being there and no sighting', { visitorStatus: 'browsing' }, true],
    ['unreadable sighting', { visitorStatus: 'browsing', lastSeenAt: 'gestern' }, true],
    ['idle and no sighting', { visitorStatus: 'idle' }, false],
    ['no status', { lastSeenAt: iso(0) }, false],
  ])('%s: %s', (_name, record, online) => {
    expect(isOnlineAt(record, NOW)).toBe(online);
  });

  it('the tick drops a visitor at 91 s, and the next newer update brings it back', () => {
    const seen = Date.parse(iso(89_000));
    let state = snapshot([visitor('v1', { lastSeenAt: iso(89_000) }), visitor('v2')]);
    expect(onlineRowsAt(state.list, NOW).map((row) => row.id)).toEqual(['v1', 'v2']);
    const later = seen + 91_000;
    expect(onlineRowsAt(state.list, later).map((row) => row.id)).toEqual(['v2']);
    state = applyUpdate(
      state,
      { visitorId: 'v1', visitorStatus: 'browsing', lastSeenAt: new Date(later).toISOString() },
      later,
    );
    expect(onlineRowsAt(state.list, later).map((row) => row.id)).toEqual(['v1', 'v2']);
  });

  it.each([
    ['the soonest of two sightings', [iso(80_000), iso(30_000)], NOW + 10_001],
    ['a sighting already too old is passed over', [iso(95_000), iso(30_000)], NOW + 60_001],
    ['one going at this very moment is passed over', [iso(90_001)], undefined],
    ['none on line', [], undefined],
  ])('the next tick that drops a visitor: %s', (_name, sightings, next) => {
    const state = snapshot(sightings.map((lastSeenAt, index) => visitor(`v${index}`, { lastSeenAt })));
    expect(nextOfflineAt(state.list, NOW)).toBe(next);
    if (next !== undefined) {
      expect(isOnlineAt(state.list.at(-1), next - 1)).toBe(true);
      expect(onlineRowsAt(state.list, next).length).toBe(onlineRowsAt(state.list, next - 1).length - 1);
    }
  });

  it('the duration follows the clock: 59:59, then 01:00:00', () => {
    const [row] = snapshot([visitor('v1', { createdAt: iso(3_599_000), lastSeenAt: iso(0) })]).list;
    expect(row && rowAt(row, NOW).duration).toBe('59:59');
    expect(row && rowAt(row, NOW + 1000).duration).toBe('01:00:00');
  });
});

describe('a row from a record', () => {
  it.each([
    ['invited', { visitorStatus: 'invited' }, 'chatting'],
    ['online', { visitorStatus: 'online' }, 'browsing'],
    ['chatting, written oddly', { visitorStatus: ' CHATTING ' }, 'chatting'],
    ['offline, as the widget reported it', { visitorStatus: 'offline', ...REPORTED }, 'idle'],
    ['offline that no trusted source reported, seen 1 s ago', { visitorStatus: 'offline' }, 'browsing'],
  ])('presence %s shows as %s', (_name, fields, status) => {
    expect(buildRow(visitor('v1', fields), NOW).status).toBe(status);
  });

  it.each([
    ['no page', { currentPage: undefined }, '—', '暂无行为记录'],
    ['a page', { currentPage: '/pricing' }, '/pricing', '停留在 /pricing'],
    ['a remark', { remark: '要发票', lastAction: '浏览' }, 'https://shop.example/Products', '要发票'],
    ['a last action', { lastAction: '浏览 价格页' }, 'https://shop.example/Products', '浏览 价格页'],
  ])('with %s', (_name, fields, page, lastAction) => {
    const row = buildRow(visitor('v1', fields), NOW);
    expect([row.page, row.lastAction]).toEqual([page, lastAction]);
  });
});

describe('merging an incoming record into the kept row', () => {
  const kept = mergeRow(
    undefined,
    visitor('v1', { visitorPresenceUpdatedAt: '2026-12-16T09:59:59.000000002Z', city: '上海', channel: 'wechat' }),
    NOW,
  );

  it('an older record keeps the newer presence but brings its other fields', () => {
    const older = {
      id: 'v1',
      visitorStatus: 'offline',
      visitorPresenceUpdatedAt: '2026-12-16T09:59:59.000000001Z',
      tags: ['VIP'],
    };
    const row = mergeRow(kept, older, NOW);
    expect(row).toMatchObject({ status: 'browsing', visitorStatus: 'browsing', tags: ['VIP'] });
  });

  it('a record of the same presence time wins', () => {
    const same = {
      id: 'v1',
      visitorStatus: 'offline',
      visitorPresenceSource: 'widget',
      visitorPresenceUpdatedAt: '2026-12-16T09:59:59.000000002Z',
    };
    expect(mergeRow(kept, same, NOW).status).toBe('idle');
  });

  it('keeps the shown page, city and raw channel unless the record brings its own', () => {
    const plain = mergeRow(kept, { id: 'v1', page: '/other' }, NOW);
    expect(plain).toMatchObject({ page: 'https://shop.example/Products', city: '上海', avatarChannel: 'wechat' });
    const moved = mergeRow(kept, { id: 'v1', currentPage: '/cart', city: '杭州', channel: 'douyin' }, NOW);
    expect(moved).toMatchObject({ page: '/cart', city: '杭州', avatarChannel: 'douyin', channel: 'douyin' });
  });

  it.each([
    ['no device', {}, 'unknown', '电脑'],
    ['a mobile device', { device: 'mobile' }, 'h5', '手机'],
    ['a tablet by its user agent', { userAgent: 'Mozilla/5.0 (iPad; CPU OS 17_0)' }, 'h5', '平板'],
  ])('a visitor with no channel and %s reads the same after a refresh', (_name, fields, channel, device) => {
    const first = mergeRow(undefined, { id: 'v2', ...fields }, NOW);
    const refreshed = mergeRow(first, { id: 'v2', currentPage: '/cart' }, NOW);
    expect([first.channel, first.device]).toEqual([channel, device]);
    expect([refreshed.channel, refreshed.device]).toEqual([channel, device]);
  });
});

describe('a refresh keeps what did not change', () => {
  const record = (id: string, fields: Record<string, unknown> = {}) => visitor(id, { channel: 'web', ...fields });
  const first = snapshot([record('v1'), record('v2'), record('v3')]);
  const later = NOW + 15_000;
  const refresh = (records: unknown[]) => applySnapshot(first, records, iso(-15_000), first.cache, later);

  it('the same data, 15 s later: the same list and rows, and the list as the one on line', () => {
    const next = refresh([record('v1'), record('v2'), record('v3')]);
    expect(next.list).toBe(first.list);
    expect(onlineRowsAt(next.list, later)).toBe(first.list);
  });

  it.each([
    ['a new page', record('v2', { currentPage: '/cart' }), false],
    ['a later sighting', record('v2', { lastSeenAt: iso(-14_000), visitorPresenceUpdatedAt: iso(-14_000) }), true],
    ['a new tag', record('v2', { tags: ['VIP'] }), false],
  ])('%s for one visitor replaces only that row (the shown one too: %s)', (_name, changed, shownKept) => {
    const next = refresh([record('v1'), changed, record('v3')]);
    expect(next.list).not.toBe(first.list);
    expect(next.list.map((row, index) => row === first.list[index])).toEqual([true, false, true]);
    const shown = keepShownRows(first.list, onlineRowsAt(next.list, later));
    expect(shown === first.list).toBe(shownKept);
    expect(shown[1]).toBe(shownKept ? first.list[1] : next.list[1]);
  });

  it('an update that changes nothing gives back the same state', () => {
    expect(applyUpdate(first, { visitorId: 'v1', visitor: record('v1') }, later)).toBe(first);
  });
});

describe('"visitor.update" between snapshots', () => {
  const observedAt = '2026-12-16T09:59:59.000000005Z';
  const base = snapshot([visitor('v1')], observedAt);
  const update = (id: string, presenceAt: string, fields: Record<string, unknown> = {}) => ({
    type: 'visitor.update',
    visitorId: id,
    visitor: {
      id,
      name: `访客${id}`,
      visitorStatus: 'browsing',
      lastSeenAt: iso(0),
      visitorPresenceUpdatedAt: presenceAt,
      ...fields,
    },
  });
  const ids = (state: VisitorListState) => state.list.map((row) => row.id);

  it.each([
    ['at the snapshot time, for a visitor it did not list: ignored', 'v9', observedAt, ['v1']],
    ['one nanosecond later: put first', 'v9', '2026-12-16T09:59:59.000000006Z', ['v9', 'v1']],
    ['older, for a listed visitor: applied in place', 'v1', '2026-12-16T09:59:58Z', ['v1']],
  ])('%s', (_name, id, presenceAt, listed) => {
    expect(ids(applyUpdate(base, update(id, presenceAt), NOW))).toEqual(listed);
  });

  it('one that says the visitor left removes the row; one without an id changes nothing', () => {
    const left = applyUpdate(
      base,
      update('v1', iso(0), { visitorStatus: 'offline', visitorPresenceSource: 'widget' }),
      NOW,
    );
    expect(ids(left)).toEqual([]);
    expect(left.cache.get('v1')?.status).toBe('idle');
    expect(applyUpdate(base, { visitor: { name: '无名' } }, NOW)).toBe(base);
  });

  it('an update that arrives while a refresh runs survives the refresh', () => {
    const cacheAtStart = base.cache;
    const during = applyUpdate(base, update('v7', iso(0)), NOW);
    const answered = applySnapshot(during, [visitor('v1')], iso(0), cacheAtStart, NOW);
    expect(ids(answered)).toEqual(['v1', 'v7']);
    // Without the update, the same answer lists only its own visitors.
    expect(ids(applySnapshot(base, [visitor('v2')], iso(0), base.cache, NOW))).toEqual(['v2']);
  });
});

describe('the filters', () => {
  const rows = onlineRowsAt(
    snapshot([
      visitor('v1', { visitorStatus: 'chatting', tags: ['老客户'] }),
      visitor('v2', { device: 'mobile', currentPage: '/pricing' }),
    ]).list,
    NOW,
  );
  const shown = (filters: Partial<typeof NO_FILTERS>) =>
    filterRows(rows, { ...NO_FILTERS, ...filters }).map((row) => row.id);

  it.each([
    [{}, ['v1', 'v2']],
    [{ status: 'idle' }, []],
    [{ status: 'chatting' }, ['v1']],
    [{ search: 'products' }, []],
    [{ search: 'Products' }, ['v1']],
    [{ search: '手机' }, ['v2']],
    [{ search: '老客' }, ['v1']],
    [{ search: ' 手机' }, []],
    [{ channel: 'h5' }, ['v2']],
  ])('%o shows %o', (filters, ids) => {
    expect(shown(filters)).toEqual(ids);
  });
});
