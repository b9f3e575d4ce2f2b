import { useVirtualizer, type Virtualizer } from '@tanstack/react-virtual';
import { useCallback, useEffect, useLayoutEffect, useRef, type FocusEvent, type RefObject } from 'react';
import type { Entry } from '../listView/listEntries';

type Scroller = RefObject<HTMLDivElement>;

const ROW_HEIGHT = 64;
const HEADER_HEIGHT = 32;

/**
 * Rows are placed by index, all of one height but the offline header: the places are measured
 * again only when the count or the header's place changes, not on every reorder of a burst.
 */
export function useRowPlaces(scrollRef: Scroller, entries: readonly Entry[]) {
  const headerIndex = entries.findIndex((entry) => entry.kind === 'offline');
  const placeKey = useCallback((index: number) => (index === headerIndex ? 'offline-header' : index), [headerIndex]);
  const virtualizer = useVirtualizer({
    count: entries.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: (index) => (index === headerIndex ? HEADER_HEIGHT : ROW_HEIGHT),
    getItemKey: placeKey,
    overscan: 8,
  });
  return { virtualizer, headerIndex };
}

/**
 * Rows arriving above keep the ones in view where they are; another tab or search (`scope`)
 * starts at the top. The answer remembers the place, for each scroll.
 */
export function useScrollAnchor(
  scrollRef: Scroller,
  entries: readonly Entry[],
  scope: string,
  virtualizer: Virtualizer<HTMLDivElement, Element>,
) {
  const anchor = useRef<{ scope: string; key: string; shift: number; offset: number }>();
  useLayoutEffect(() => {
    const element = scrollRef.current;
    const held = anchor.current;
    if (element && held && (held.scope !== scope || held.offset <= 0)) {
      // The list starts at its first row, known without reading the scroll place (which forces a layout).
      if (held.offset > 0) element.scrollTop = 0;
      const first = entries[0];
      anchor.current = { scope, offset: 0, key: first?.kind === 'row' ? first.key : '', shift: 0 };
      return;
    }
    if (element && held) {
      const index = entries.findIndex((entry) => entry.kind === 'row' && entry.key === held.key);
      if (index >= 0) element.scrollTop = (virtualizer.getOffsetForIndex(index, 'start')?.[0] ?? 0) + held.shift;
      else element.scrollTop = held.offset;
    }
    remember();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [entries, scope]);
  function remember() {
    const element = scrollRef.current;
    if (!element) return;
    const offset = element.scrollTop;
    const first = virtualizer.getVirtualItems().find((item) => item.end > offset);
    const entry = first ? entries[first.index] : undefined;
    anchor.current = {
      scope,
      offset,
      key: entry?.kind === 'row' ? entry.key : '',
      shift: first ? offset - first.start : 0,
    };
  }
  return remember;
}

/**
 * Row places are reused, so the keyboard focus is moved along with its conversation (or dropped
 * when that row left the drawn ones) rather than staying on whatever row comes to its place. The
 * answer is the list's focus handler.
 */
export function useFocusFollowsRow(scrollRef: Scroller) {
  const focusedKey = useRef('');
  useLayoutEffect(() => {
    const element = scrollRef.current;
    const focused = document.activeElement;
    if (!element || !(focused instanceof HTMLElement) || !element.contains(focused)) return;
    const shown = focused.closest<HTMLElement>('[data-list-key]');
    if (!shown || shown.dataset.listKey === focusedKey.current) return;
    const rows = [...element.querySelectorAll<HTMLElement>('[data-list-key]')];
    const own = rows.find((row) => row.dataset.listKey === focusedKey.current);
    if (own) own.focus({ preventScroll: true });
    else focused.blur();
  });
  return (event: FocusEvent) => {
    focusedKey.current = (event.target as HTMLElement).closest<HTMLElement>('[data-list-key]')?.dataset.listKey ?? '';
  };
}

export interface PagingState {
  keyword: string;
  tab: string;
  unreadOnly: boolean;
  loading: boolean;
  syncing: boolean;
  syncFailed: boolean;
  hasMore: boolean;
  loadingMore: boolean;
  /** Never rejects: the next page shows its own failure. */
  onLoadMore(): Promise<{ advanced: boolean }>;
}

/**
 * The next page loads when the list is scrolled near its end, and by itself (five times at most
 * per tab or search) while the `rowCount` rows do not fill the list: looked at when the count or
 * the paging changes, not at every draw (the look reads the list's layout). The answer is the
 * list's scroll handler.
 */
export function useLoadMoreOnScroll(
  scrollRef: Scroller,
  paging: PagingState,
  rowCount: number,
  offlineCollapsed: boolean,
  remember: () => void,
) {
  const autoLoads = useRef(0);
  useEffect(() => {
    autoLoads.current = 0;
  }, [paging.keyword, paging.tab, paging.unreadOnly, paging.loading]);
  const busy = paging.loading || paging.syncing || paging.syncFailed || paging.loadingMore;
  const latest = useRef(paging);
  latest.current = paging;
  useEffect(() => {
    const element = scrollRef.current;
    if (!element || !paging.hasMore || busy || offlineCollapsed || document.hidden || autoLoads.current >= 5) return;
    if (element.scrollHeight - element.clientHeight > 120) return;
    autoLoads.current += 1;
    // The page shows its own result and failure; one that brings nothing stops the automatic loads.
    void latest.current.onLoadMore().then((result) => {
      if (!result.advanced) autoLoads.current = 5;
    });
  }, [scrollRef, rowCount, paging.keyword, paging.tab, paging.unreadOnly, paging.hasMore, busy, offlineCollapsed]);
  return () => {
    remember();
    const element = scrollRef.current;
    if (!element || !paging.hasMore || offlineCollapsed || paging.syncing || paging.syncFailed || paging.loadingMore)
      return;
    // The page shows its own result and failure.
    if (element.scrollHeight - element.scrollTop - element.clientHeight < 80) void paging.onLoadMore();
  };
}
