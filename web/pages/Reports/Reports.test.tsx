import { App, ConfigProvider } from 'antd';
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../core/api/apiError';
import { renderInto, type Rendered } from '../../core/widgets/testing/renderInto';
import Reports from './index';

interface Pending {
  query: Record<string, unknown>;
  resolve(result: ApiResult): void;
  reject(error: unknown): void;
}

const pending: Pending[] = [];

vi.mock('../../core/api/client', () => ({
  ApiClient: {
    getReportsOverview: (query: Record<string, unknown>) =>
      new Promise<ApiResult>((resolve, reject) => pending.push({ query, resolve, reject })),
  },
}));

const page = (colorPrimary: string) => (
  <ConfigProvider theme={{ token: { colorPrimary } }}>
    <App component={false}>
      <Reports />
    </App>
  </ConfigProvider>
);

let rendered: Rendered;
const text = () => rendered.container.textContent ?? '';
const loadingCards = () => rendered.container.querySelectorAll('.ant-card-loading').length;
const answer = async (index: number, data: Record<string, unknown>) =>
  act(async () => pending[index]!.resolve({ ok: true, message: '', data }));
const choose = (label: string) =>
  act(() => {
    const item = [...rendered.container.querySelectorAll<HTMLElement>('.ant-segmented-item')].find(
      (candidate) => candidate.textContent === label,
    );
    item!.querySelector('input')!.click();
  });

beforeEach(() => {
  pending.length = 0;
  rendered = renderInto(page('#0A84FF'));
});

afterEach(() => rendered.unmount());

describe('Reports loading', () => {
  it('asks once for today, shows the cards loading until the answer, then its figures', async () => {
    expect(pending.map((entry) => entry.query)).toEqual([{ range: 'today' }]);
    expect(loadingCards()).toBe(4);
    await answer(0, { messagesToday: 9, ticketsOpen: 3, offlineNew: 2, closedToday: 30, active: 20 });
    expect(loadingCards()).toBe(0);
    // The shell around the page re-renders often (live figures, theme): no new request.
    rendered.rerender(page('#2F6BFF'));
    expect(pending).toHaveLength(1);
    expect(text()).toContain('消息 9 · 工单 3 · 留言 2');
    expect(text()).toContain('活跃 20 · 已结束 30');
    expect(text()).toContain('待处理5');
  });

  it('keeps the answer of the latest range when an older one arrives late', async () => {
    await answer(0, { messagesToday: 1 });
    choose('本周');
    choose('本月');
    expect(pending.map((entry) => entry.query)).toEqual([{ range: 'today' }, { range: 'week' }, { range: 'month' }]);
    await answer(2, { messagesToday: 30 });
    await answer(1, { messagesToday: 7 });
    expect(text()).toContain('消息 30 ·');
    expect(text()).toContain('当前统计范围：本月');
    expect(loadingCards()).toBe(0);
  });

  it('keeps the figures and says so when a load fails', async () => {
    await answer(0, { messagesToday: 4 });
    choose('本周');
    await act(async () => pending[1]!.reject(new Error('')));
    expect(text()).toContain('消息 4 ·');
    expect(loadingCards()).toBe(0);
    await vi.waitFor(() => expect(document.body.textContent).toContain('报表数据加载失败'));
  });
});
