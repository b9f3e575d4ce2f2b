import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DodavaviProfile } from '../profile/profileTypes';
import { conversation, fakeWorkbench, NOW, SCOPE, settle } from './testing/fakeWorkbench';

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});
afterEach(() => {
  vi.useRealTimers();
});

const iso = (offsetMs: number) => new Date(NOW + offsetMs).toISOString();

async function twoRowsOfOneVisitor() {
  const bench = fakeWorkbench();
  bench.store.setScope(SCOPE);
  bench.server.answerPage([
    conversation('a', {
      visitorId: 'v-1',
      visitorName: '访客甲',
      visitorStatus: 'online',
      visitorLastSeenAt: iso(-60_000),
    }),
    conversation('b', { visitorId: 'v-2', dodavaviId: 'd-1', visitorName: '访客乙' }),
    conversation('c', { visitorId: 'v-3', visitorName: '访客丙' }),
  ]);
  await settle();
  return bench;
}

const row = (bench: Awaited<ReturnType<typeof twoRowsOfOneVisitor>>, id: string) =>
  bench.snapshot.tabList.find((entry) => entry.id === id);

describe('visitor.update', () => {
  it('brings name, avatar, page and a newer presence to the rows of the visitor and of its customer', async () => {
    const bench = await twoRowsOfOneVisitor();
    bench.push('visitor.update', {
      visitorId: 'v-1',
      dodavaviId: 'd-1',
      name: '王经理',
      status: 'offline',
      lastSeenAt: iso(-1_000),
      avatarUrl: 'https://cdn.example/v-1.png',
      currentPage: 'https://shop.example/p/9',
    });
    bench.frame();
    expect(row(bench, 'a')).toMatchObject({
      visitor: '王经理',
      visitorStatus: 'offline',
      visitorLastSeenAt: iso(-1_000),
      visitorAvatarUrl: 'https://cdn.example/v-1.png',
      visitorCurrentPage: 'https://shop.example/p/9',
    });
    // The customer's other visitor takes the name, not the presence.
    expect(row(bench, 'b')).toMatchObject({ visitor: '王经理' });
    expect(row(bench, 'b')?.visitorStatus).not.toBe('offline');
    expect(row(bench, 'c')?.visitor).toBe('访客丙');
  });

  it('keeps a newer presence and a specific name against an older, generic frame', async () => {
    const bench = await twoRowsOfOneVisitor();
    bench.push('visitor.update', { visitorId: 'v-1', name: '访客', status: 'offline', lastSeenAt: iso(-600_000) });
    bench.frame();
    expect(row(bench, 'a')).toMatchObject({ visitor: '访客甲', visitorStatus: 'online' });
  });

  it('takes a flag alone and a newer flag only', async () => {
    const bench = await twoRowsOfOneVisitor();
    bench.push('visitor.update', { visitorId: 'v-1', visitorFlagColor: 'red', visitorFlagUpdatedAt: iso(-5_000) });
    bench.push('visitor.update', { visitorId: 'v-1', visitorFlagColor: 'blue', visitorFlagUpdatedAt: iso(-9_000) });
    bench.frame();
    expect(row(bench, 'a')).toMatchObject({ visitorFlagColor: 'red', visitorFlagUpdatedAt: iso(-5_000) });
  });

  it('gives the memo the frame: a list reload that still carries the older name keeps the new one', async () => {
    const bench = await twoRowsOfOneVisitor();
    bench.push('visitor.update', { visitorId: 'v-1', name: '王经理', avatarUrl: 'https://cdn.example/v-1.png' });
    bench.frame();
    void bench.store.refreshList();
    bench.server.answerPage([
      conversation('a', { visitorId: 'v-1', visitorName: '访客甲' }),
      conversation('b', { visitorId: 'v-2', visitorName: '访客乙' }),
      conversation('c', { visitorId: 'v-3', visitorName: '访客丙' }),
    ]);
    await settle();
    await settle();
    expect(row(bench, 'a')).toMatchObject({ visitor: '王经理', visitorAvatarUrl: 'https://cdn.example/v-1.png' });
    expect(row(bench, 'c')?.visitor).toBe('访客丙');
  });

  it('merges the frame into the kept profiles of the visitor and of its customer, presence by newer time', async () => {
    const bench = await twoRowsOfOneVisitor();
    const { profiles } = bench.store.core;
    const kept = (visitorId: string, fields: DodavaviProfile = {}): DodavaviProfile => ({
      visitorId,
      name: `访客${visitorId}`,
      status: 'online',
      lastSeenAt: iso(-60_000),
      recentEvents: [{ id: 'e-1' }],
      ...fields,
    });
    profiles.loaded.set('a::v-1', kept('v-1'));
    profiles.loaded.set('b:d-1:v-2', kept('v-2', { dodavaviId: 'd-1' }));
    const other = kept('v-3');
    profiles.loaded.set('c::v-3', other);
    const frames: [Record<string, unknown>, Partial<DodavaviProfile>][] = [
      [
        { status: 'offline', lastSeenAt: iso(-600_000) },
        { status: 'online', lastSeenAt: iso(-60_000) },
      ],
      [
        { status: 'offline', lastSeenAt: iso(-1_000) },
        { status: 'offline', lastSeenAt: iso(-1_000) },
      ],
    ];
    for (const [presence, expected] of frames) {
      bench.push('visitor.update', {
        visitorId: 'v-1',
        dodavaviId: 'd-1',
        name: '王经理',
        recentEvents: [{ id: 'e-2' }, { id: 'e-1' }],
        ...presence,
      });
      bench.frame();
      expect(profiles.loaded.get('a::v-1')).toMatchObject({ name: '王经理', ...expected });
    }
    expect(profiles.loaded.get('a::v-1')?.recentEvents).toEqual([{ id: 'e-2' }, { id: 'e-1' }]);
    expect(profiles.loaded.get('b:d-1:v-2')).toMatchObject({ visitorId: 'v-2', name: '王经理' });
    expect(profiles.loaded.get('c::v-3')).toBe(other);
    expect(profiles.memo.get('legacy:visitor:v-1')).toMatchObject({ name: '王经理', status: 'offline' });
    // The kept profiles go with the page.
    bench.store.dispose();
    expect([profiles.loaded.size, profiles.memo.size]).toEqual([0, 0]);
  });
});
