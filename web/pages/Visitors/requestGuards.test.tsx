import { App } from 'antd';
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { VisitorSnapshot } from '../../core/api/client';
import { agentSocket } from '../../core/realtime/agentSocket';
import { renderInto, type Rendered } from '../../core/widgets/testing/renderInto';
import type { VisitorRow } from './model/visitorRow';
import { useVisitorDetail, type VisitorDetail } from './useVisitorDetail';
import { useVisitorsData, type VisitorsData } from './useVisitorsData';

const calls = vi.hoisted(() => ({
  refreshes: [] as ((answer: unknown) => void)[],
  profiles: new Map<string, (answer: unknown) => void>(),
  token: 'token-1',
  counts: [] as (number | undefined)[],
}));

vi.mock('../../core/api/client', () => ({
  ApiClient: {
    refreshVisitors: () => new Promise((resolve) => calls.refreshes.push(resolve)),
    getVisitorProfile: (id: string) => new Promise((resolve) => calls.profiles.set(id, resolve)),
  },
}));
vi.mock('../../core/session/localSession', () => ({ getAuthToken: () => calls.token }));
vi.mock('../../core/stores/StoreRegistryProvider', () => {
  const presence = { setOnlineVisitorCount: (count: number | undefined) => calls.counts.push(count) };
  return { useStoreSelector: (_name: string, select: (snapshot: typeof presence) => unknown) => select(presence) };
});

const seen = () => new Date(Date.now() - 1000).toISOString();
const visitor = (id: string) => ({ id, name: `顾客${id}`, visitorStatus: 'browsing', lastSeenAt: seen() });
const snapshot = (...ids: string[]): VisitorSnapshot => ({ ok: true, data: ids.map(visitor), observedAt: seen() });
const profile = (id: string, item: string) => ({
  ok: true,
  data: { ...visitor(id), detailItems: [{ label: item, value: id }] },
});

let data: VisitorsData;
let detail: VisitorDetail;
let rendered: Rendered | undefined;

function Probe() {
  data = useVisitorsData((cache, changed) => detail?.syncFromCache(cache, changed));
  detail = useVisitorDetail(data);
  return null;
}

const answer = async (resolve: ((value: unknown) => void) | undefined, value: unknown) => {
  await act(async () => resolve?.(value));
};
const listed = () => data.onlineRows.map((row) => row.id);

beforeEach(() => {
  calls.refreshes = [];
  calls.profiles.clear();
  calls.token = 'token-1';
  calls.counts = [];
  rendered = renderInto(
    <App>
      <Probe />
    </App>,
  );
});
afterEach(() => rendered?.unmount());

describe('the list takes only the latest answer of the current sign-in', () => {
  it('an older refresh answering last is dropped', async () => {
    act(() => data.refresh());
    const [mount, button] = calls.refreshes;
    await answer(button, snapshot('v2'));
    await answer(mount, snapshot('v1'));
    expect(listed()).toEqual(['v2']);
  });

  it('an answer after the sign-in changed is dropped', async () => {
    calls.token = 'token-2';
    await answer(calls.refreshes[0], snapshot('v1'));
    expect(listed()).toEqual([]);
    expect(calls.counts).toEqual([]);
  });

  it('publishes the count once loaded, follows updates, and withdraws it on leaving', async () => {
    await answer(calls.refreshes[0], snapshot('v1'));
    // Seen after the snapshot was taken: an update no later than the snapshot (the same millisecond,
    // on a quick machine) tells nothing new about a visitor it does not list.
    const later = { ...visitor('v3'), lastSeenAt: new Date().toISOString() };
    act(() => agentSocket.emit('visitor.update', { visitorId: 'v3', visitor: later }));
    expect(listed()).toEqual(['v3', 'v1']);
    rendered?.unmount();
    rendered = undefined;
    expect(calls.counts).toEqual([1, 2, undefined]);
  });
});

describe('the drawer shows the latest opened visitor only', () => {
  const row = (id: string) => data.state.cache.get(id) as VisitorRow;

  beforeEach(async () => {
    await answer(calls.refreshes[0], snapshot('v1', 'v2'));
  });

  it('a profile of a visitor no longer open is ignored', async () => {
    act(() => detail.openVisitor(row('v1')));
    act(() => detail.openVisitor(row('v2')));
    await answer(calls.profiles.get('v1'), profile('v1', 'A'));
    expect([detail.visitor?.id, detail.items]).toEqual(['v2', []]);
    await answer(calls.profiles.get('v2'), profile('v2', 'B'));
    expect(detail.items).toEqual([{ label: 'B', value: 'v2' }]);
  });

  it('a profile arriving after the drawer closed is ignored', async () => {
    act(() => detail.openVisitor(row('v1')));
    act(() => detail.close());
    await answer(calls.profiles.get('v1'), profile('v1', 'A'));
    expect([detail.open, detail.items]).toEqual([false, []]);
    expect(detail.remark).toBe('顾客v1 当前关注：暂无行为记录');
  });
});
