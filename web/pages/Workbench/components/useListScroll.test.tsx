import { useRef } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderInto, type Rendered } from '../../../core/widgets/testing/renderInto';
import { useLoadMoreOnScroll, type PagingState } from './useListScroll';

let rendered: Rendered | undefined;
afterEach(() => {
  rendered?.unmount();
  rendered = undefined;
});

/** A list element whose content height is `height()`, counting the reads of its layout. */
function measuredList(height: () => number) {
  const reads = { count: 0 };
  const attach = (element: HTMLDivElement | null) => {
    if (!element) return;
    Object.defineProperty(element, 'scrollHeight', {
      configurable: true,
      get: () => {
        reads.count += 1;
        return height();
      },
    });
    Object.defineProperty(element, 'clientHeight', { configurable: true, get: () => 400 });
  };
  return { reads, attach };
}

function List({
  paging,
  rowCount,
  attach,
}: {
  paging: PagingState;
  rowCount: number;
  attach(element: HTMLDivElement | null): void;
}) {
  const scrollRef = useRef<HTMLDivElement | null>(null);
  useLoadMoreOnScroll(scrollRef, paging, rowCount, false, () => undefined);
  return (
    <div
      ref={(element) => {
        attach(element);
        scrollRef.current = element;
      }}
    />
  );
}

const pagingOf = (onLoadMore: PagingState['onLoadMore']): PagingState => ({
  keyword: '',
  tab: 'mine',
  unreadOnly: false,
  loading: false,
  syncing: false,
  syncFailed: false,
  hasMore: true,
  loadingMore: false,
  onLoadMore,
});

describe('the list loading its next page by itself', () => {
  it('reads the layout when the rows or the paging change, not at every draw of the list', () => {
    const { reads, attach } = measuredList(() => 2000);
    const onLoadMore = vi.fn(() => Promise.resolve({ advanced: true }));
    rendered = renderInto(<List paging={pagingOf(onLoadMore)} rowCount={20} attach={attach} />);
    expect(reads.count).toBe(1);
    // A burst of messages draws the list again and again with the same rows in a new order.
    for (let draw = 0; draw < 5; draw += 1)
      rendered.rerender(<List paging={pagingOf(onLoadMore)} rowCount={20} attach={attach} />);
    expect(reads.count).toBe(1);
    rendered.rerender(<List paging={pagingOf(onLoadMore)} rowCount={21} attach={attach} />);
    expect(reads.count).toBe(2);
    rendered.rerender(<List paging={{ ...pagingOf(onLoadMore), loadingMore: true }} rowCount={21} attach={attach} />);
    rendered.rerender(<List paging={pagingOf(onLoadMore)} rowCount={21} attach={attach} />);
    expect(reads.count).toBe(3);
    expect(onLoadMore).not.toHaveBeenCalled();
  });

  it('loads the next page while the rows do not fill the list, with the loader of the latest draw', () => {
    const { attach } = measuredList(() => 300);
    const first = vi.fn(() => Promise.resolve({ advanced: true }));
    const latest = vi.fn(() => Promise.resolve({ advanced: true }));
    rendered = renderInto(<List paging={pagingOf(first)} rowCount={5} attach={attach} />);
    expect(first).toHaveBeenCalledTimes(1);
    rendered.rerender(<List paging={pagingOf(latest)} rowCount={5} attach={attach} />);
    rendered.rerender(<List paging={pagingOf(latest)} rowCount={10} attach={attach} />);
    expect(first).toHaveBeenCalledTimes(1);
    expect(latest).toHaveBeenCalledTimes(1);
  });
});
