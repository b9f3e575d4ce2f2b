import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../../core/api/apiError';
import { saveSession } from '../../../core/session/localSession';
import { renderInto, type Rendered } from '../../../core/widgets/testing/renderInto';
import type { VisitorTimelineEvent } from '../../../core/visitors/trailEvents';
import { RecentPageVisits } from './RecentPageVisits';
import type { PageVisitsApi } from './usePageVisits';

let rendered: Rendered | undefined;
beforeEach(() => {
  vi.useFakeTimers();
  saveSession('token-1', { id: 'a-1', merchantId: 'm-1', name: '林晓', device: 'desktop' });
});
afterEach(() => {
  rendered?.unmount();
  rendered = undefined;
  vi.useRealTimers();
  localStorage.clear();
});

const visit = (n: number, extra: Partial<VisitorTimelineEvent> = {}): VisitorTimelineEvent => ({
  id: `p-${n}`,
  pageUrl: `https://shop.example.com/item/${n}?from=ad`,
  pageTitle: `商品 ${n}`,
  createdAt: '2026-12-16T02:05:00Z',
  ...extra,
});

/** An API whose answers the test settles one by one. */
function fakeApi() {
  const calls: { params: unknown; signal?: AbortSignal; settle(data: unknown, failure?: Error): void }[] = [];
  const api: PageVisitsApi = {
    listVisitorTimeline: (_id, params, signal) =>
      new Promise<ApiResult>((resolve, reject) => {
        calls.push({
          params,
          signal,
          settle: (data, failure) => (failure ? reject(failure) : resolve({ ok: true, message: '', data })),
        });
      }),
  };
  return { api, calls };
}

const settle = async (call: { settle(data: unknown, failure?: Error): void }, data: unknown, failure?: Error) => {
  await act(async () => call.settle(data, failure));
};

function show(api: PageVisitsApi, props: { currentPage?: string; recentEvents?: VisitorTimelineEvent[] } = {}) {
  const view = (next: typeof props) => (
    <RecentPageVisits
      api={api}
      visitorId="v-1"
      lastSeen="12-16 10:05"
      currentPage={next.currentPage}
      recentEvents={next.recentEvents}
    />
  );
  rendered = renderInto(view(props));
  return (next: typeof props) => rendered!.rerender(view(next));
}

const header = () => document.querySelector<HTMLElement>('[role="button"][data-copyable-control="true"]')!;
const arrowLabel = () => header().querySelector('[aria-label]')?.getAttribute('aria-label');
const body = () => document.getElementById(header().getAttribute('aria-controls')!)!;

describe('RecentPageVisits', () => {
  it('reads the last ten visits with an address, folded at first, and opens by click, Enter or Space', async () => {
    const { api, calls } = fakeApi();
    show(api);
    expect(calls.map((call) => call.params)).toEqual([{ view: 'pages', limit: 10 }]);
    expect(header().textContent).toBe('12-16 10:05');
    expect(body().querySelector('[role="status"]')?.textContent).toBe('正在加载访问轨迹…');
    const items = [
      visit(1, { pageTitle: '  ' }),
      visit(2, { pageUrl: ' ' }),
      ...Array.from({ length: 11 }, (_, n) => visit(n + 3)),
    ];
    await settle(calls[0]!, { view: 'pages', items });

    expect([body().hidden, arrowLabel()]).toEqual([true, '展开页面访问轨迹']);
    expect(body().childElementCount).toBe(0);
    act(() => header().click());
    expect([body().hidden, arrowLabel()]).toEqual([false, '收起页面访问轨迹']);
    const timeline = body().querySelector('[aria-label="最近10条页面访问轨迹"]')!;
    const shown = Array.from(timeline.querySelectorAll('.ant-timeline-item'), (item) => item.textContent);
    expect(shown).toHaveLength(10);
    expect(shown[0]).toMatch(/^\d\d-\d\d \d\d:\d\d未获取页面标题shop\.example\.com\/item\/1$/);
    expect(timeline.querySelector('[title="https://shop.example.com/item/1?from=ad"]')).not.toBeNull();

    const press = (key: string, repeat = false) =>
      act(() => void header().dispatchEvent(new KeyboardEvent('keydown', { key, repeat, bubbles: true })));
    press(' ');
    expect(body().hidden).toBe(true);
    press(' ', true);
    expect(body().hidden).toBe(true);
    press('Enter');
    expect(body().hidden).toBe(false);
  });

  it.each([
    ['a server without the page view', { view: 'events', items: [visit(1)] }, undefined, '请更新服务端后查看页面轨迹'],
    ['a failure without a message', undefined, new Error(''), '页面轨迹加载失败'],
    ["a failure with the server's message", undefined, new Error('访客不存在'), '访客不存在'],
    ['no visits', { view: 'pages', items: [] }, undefined, '暂无页面访问记录'],
  ])('shows %s, and reads again at once on 重试', async (_case, data, failure, shownText) => {
    const { api, calls } = fakeApi();
    show(api);
    await settle(calls[0]!, data, failure);
    expect(body().textContent).toBe(shownText + (shownText === '暂无页面访问记录' ? '' : '重试'));
    const retry = Array.from(body().querySelectorAll('button')).find((button) => button.textContent === '重试');
    if (!retry) return;
    act(() => retry.click());
    expect(calls).toHaveLength(2);
  });

  it('reads again a moment after the page changes, the newer read cancelling the older', async () => {
    const { api, calls } = fakeApi();
    const update = show(api, { currentPage: 'https://shop.example.com/a' });
    update({ currentPage: 'https://shop.example.com/b' });
    expect(calls).toHaveLength(1);
    await act(async () => vi.advanceTimersByTime(200));
    expect(calls).toHaveLength(2);
    expect(calls[0]!.signal?.aborted).toBe(true);

    // A new page event is a change too; the same events again are not.
    const events = [{ id: 'widget-event-9', eventName: 'page.changed', createdAt: '2026-12-16T02:06:00Z' }];
    update({ currentPage: 'https://shop.example.com/b', recentEvents: events });
    update({ currentPage: 'https://shop.example.com/b', recentEvents: [...events] });
    await act(async () => vi.advanceTimersByTime(200));
    expect(calls).toHaveLength(3);
  });

  it('drops an answer that comes after the sign-in changed', async () => {
    const { api, calls } = fakeApi();
    show(api);
    saveSession('token-2', { id: 'a-1', merchantId: 'm-1', name: '林晓', device: 'desktop' });
    await settle(calls[0]!, { view: 'pages', items: [visit(1)] });
    expect(body().querySelector('.ant-timeline')).toBeNull();
  });
});
