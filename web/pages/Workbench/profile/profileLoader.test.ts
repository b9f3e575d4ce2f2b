import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../../core/api/apiError';
import { conversation, fakeWorkbench, NOW, SCOPE, settle } from '../store/testing/fakeWorkbench';
import { createProfileLoader, profileTakingFields } from './profileLoader';

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});
afterEach(() => {
  vi.useRealTimers();
});

// The fakes answer any record the operations declare.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
const answer = (data: Record<string, unknown>): Promise<ApiResult<any>> =>
  Promise.resolve({ ok: true, message: '', data });

async function benchWith(api: Parameters<typeof createProfileLoader>[1]) {
  const bench = fakeWorkbench();
  bench.store.setScope(SCOPE);
  bench.server.answerPage([conversation('a', { dodavaviId: 'd-a' }), conversation('b')]);
  await settle();
  const loader = createProfileLoader(bench.store.core, api);
  return { bench, loader };
}

describe('profile loading', () => {
  it('shows the placeholder, then the loaded profile, and answers a re-selection from the cache', async () => {
    const api = {
      getDodavavi: vi.fn(() => answer({ id: 'd-a', name: '王女士', email: 'w@example.com' })),
      getVisitorProfile: vi.fn((id: string) => answer({ id, city: '杭州' })),
    };
    const { bench, loader } = await benchWith(api);
    expect(bench.snapshot.selectedId).toBe('a');
    expect(loader.getSnapshot().profile).toMatchObject({ visitorId: 'v-a' });
    await settle();
    expect(loader.getSnapshot().profile).toMatchObject({ id: 'd-a', email: 'w@example.com', city: '杭州' });
    expect(bench.snapshot.tabList.find((row) => row.id === 'a')?.visitor).toContain('王女士');

    bench.store.selectConversation('b');
    await settle();
    expect(loader.getSnapshot().profile).toMatchObject({ id: 'v-b', city: '杭州' });
    bench.store.selectConversation('a');
    expect(loader.getSnapshot().profile).toMatchObject({ id: 'd-a', email: 'w@example.com' });
    expect(api.getDodavavi).toHaveBeenCalledTimes(1);
  });

  it('keeps the placeholder when the customer record fails, and tries again later', async () => {
    const api = {
      getDodavavi: vi.fn(() => Promise.reject(new Error('down'))),
      getVisitorProfile: vi.fn((id: string) => answer({ id })),
    };
    const { bench, loader } = await benchWith(api);
    await settle();
    expect(loader.getSnapshot().profile).toMatchObject({ id: 'v-a', visitorId: 'v-a' });
    bench.store.selectConversation('b');
    await settle();
    bench.store.selectConversation('a');
    await settle();
    expect(api.getDodavavi).toHaveBeenCalledTimes(2);
    expect(bench.page.errorToast).not.toHaveBeenCalled();
  });

  it('lets a visitor frame reach the shown profile of the selection', async () => {
    const api = {
      getDodavavi: vi.fn(() => answer({ id: 'd-a', name: '王女士' })),
      getVisitorProfile: vi.fn((id: string) => answer({ id })),
    };
    const { bench, loader } = await benchWith(api);
    await settle();
    bench.push('visitor.update', { visitorId: 'v-a', name: '王经理', email: 'boss@example.com' });
    bench.frame();
    expect(loader.getSnapshot().profile).toMatchObject({ id: 'd-a', name: '王经理', email: 'boss@example.com' });
  });
});

describe('profileTakingFields', () => {
  const own = {
    id: 'd-1',
    dodavaviId: 'd-1',
    visitorId: 'v-1',
    name: '旧名',
    status: 'online',
    lastSeenAt: '2026-03-05T09:00:00Z',
    recentEvents: [{ id: 'e-1', eventName: 'page.view' }],
  };
  const newer = {
    id: 'd-1',
    dodavaviId: 'd-1',
    name: '王女士',
    email: 'w@example.com',
    status: 'offline',
    lastSeenAt: '2026-03-05T10:00:00Z',
    recentEvents: [{ id: 'e-2', eventName: 'page.view' }],
  };

  it.each([
    ['the same visitor: the newer presence', 'v-1', { status: 'offline', lastSeenAt: '2026-03-05T10:00:00Z' }],
    [
      'another visitor of the customer: its own presence',
      'v-2',
      { status: 'online', lastSeenAt: '2026-03-05T09:00:00Z' },
    ],
  ])('%s, its own visitor, the newer fields and both trails', (_case, visitorId, presence) => {
    const taken = profileTakingFields(own, { ...newer, visitorId });
    expect(taken).toMatchObject({ visitorId: 'v-1', name: '王女士', email: 'w@example.com', ...presence });
    expect(taken.recentEvents?.map((event) => event.id)).toEqual(['e-2', 'e-1']);
  });
});
