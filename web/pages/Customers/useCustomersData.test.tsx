// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderInto, type Rendered } from '../../core/widgets/testing/renderInto';
import { useCustomersData } from './useCustomersData';

const listDodavaviPage = vi.hoisted(() => vi.fn());
vi.mock('../../core/api/client', () => ({ ApiClient: { listDodavaviPage } }));

interface Pending {
  params: Record<string, unknown>;
  signal: AbortSignal;
  answer(data: unknown): void;
  fail(error: unknown): void;
}

let pending: Pending[] = [];
let latest: ReturnType<typeof useCustomersData> | undefined;
let rendered: Rendered | undefined;

function Probe() {
  latest = useCustomersData();
  return null;
}

const pageOf = (params: Record<string, unknown>, total: number, names: string[]) => ({
  items: names.map((name, index) => ({ id: `d-${index}`, name })),
  total,
  limit: params.limit,
  offset: params.offset,
});

const settle = () => act(async () => undefined);

beforeEach(() => {
  vi.useFakeTimers();
  pending = [];
  listDodavaviPage.mockImplementation(
    (params: Record<string, unknown>, signal: AbortSignal) =>
      new Promise((resolve, reject) =>
        pending.push({ params, signal, answer: (data) => resolve({ ok: true, data }), fail: reject }),
      ),
  );
  rendered = renderInto(<Probe />);
});

afterEach(() => {
  rendered?.unmount();
  vi.useRealTimers();
});

const names = () => latest?.view.rows.map((row) => row.name);

describe('the customers list guards', () => {
  it('never shows the answer of an older query over the current one, and aborts its request', async () => {
    act(() => latest?.changePage(2, 10));
    const [first, second] = pending;
    expect(first?.signal.aborted).toBe(true);
    await act(async () => second?.answer(pageOf(second.params, 12, ['第二页'])));
    await act(async () => first?.answer(pageOf(first.params, 12, ['第一页'])));
    expect(names()).toEqual(['第二页']);
  });

  it('moves a page past the end to the last page without showing it', async () => {
    act(() => latest?.changePage(7, 10));
    const asked = pending.at(-1)!;
    await act(async () => asked.answer(pageOf(asked.params, 45, ['第七页'])));
    expect(latest?.query.page).toBe(5);
    expect(names()).toEqual([]);
    expect(pending.at(-1)?.params).toEqual({ limit: 10, offset: 40 });
  });

  it.each([
    [
      'a page of another shape',
      (entry: Pending) => entry.answer({ ...pageOf(entry.params, 1, ['a']), limit: '10' }),
      '客户列表加载失败，请稍后重试',
    ],
    ['a failure with its own message', (entry: Pending) => entry.fail(new Error('请求失败：500')), '请求失败：500'],
    ['a failure without one', (entry: Pending) => entry.fail(new Error('')), '客户列表加载失败，请稍后重试'],
  ])('empties the table on %s', async (_, settleWith, error) => {
    const entry = pending.at(-1)!;
    await act(async () => settleWith(entry));
    expect(latest?.view).toMatchObject({ rows: [], total: 0, loading: false, error });
  });

  it('searches once, 300 ms after the last keystroke, and not again for the same trimmed text', async () => {
    const before = pending.length;
    for (const text of [' 张', ' 张三', ' 张三 ']) {
      act(() => latest?.typeSearch(text));
      act(() => {
        vi.advanceTimersByTime(200);
      });
    }
    expect(pending.length).toBe(before);
    act(() => {
      vi.advanceTimersByTime(100);
    });
    expect(pending.at(-1)?.params).toEqual({ limit: 10, offset: 0, q: '张三' });
    act(() => latest?.typeSearch('张三  '));
    act(() => {
      vi.advanceTimersByTime(300);
    });
    await settle();
    expect(pending.length).toBe(before + 1);
  });
});
