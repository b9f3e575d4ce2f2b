import { useCallback, useEffect, useRef, useState } from 'react';
import { ApiClient } from '../../core/api/client';
import { failureMessage } from '../../core/widgets';
import {
  acceptedPage,
  INITIAL_QUERY,
  lastPageOf,
  LIST_FAILURE,
  listParams,
  rowsOfPage,
  withPaging,
  withSearch,
  type CustomerQuery,
} from './model/customerPage';
import type { DodavaviRow } from './model/dodavaviRow';
import { createRequestGate } from './model/requestGate';

const SEARCH_DELAY_MS = 300;

export interface CustomersView {
  rows: DodavaviRow[];
  total: number;
  loading: boolean;
  error: string;
}

const EMPTY_VIEW: CustomersView = { rows: [], total: 0, loading: false, error: '' };

/** The customers list: one server page for the current query; an older query's answer never shows. */
export function useCustomersData() {
  const [query, setQuery] = useState<CustomerQuery>(INITIAL_QUERY);
  const [view, setView] = useState<CustomersView>(EMPTY_VIEW);
  const [searchText, setSearchText] = useState('');
  const gate = useRef(createRequestGate());
  const searchTimer = useRef<ReturnType<typeof setTimeout>>();

  useEffect(() => {
    const ticket = gate.current.begin();
    setView((now) => ({ ...now, loading: true, error: '' }));
    ApiClient.listDodavaviPage(listParams(query), ticket.signal).then(
      (result) => {
        if (!ticket.current()) return;
        const page = acceptedPage(result.data, query);
        if (!page) {
          setView({ rows: [], total: 0, loading: false, error: LIST_FAILURE });
          return;
        }
        const last = lastPageOf(page.total, query.pageSize);
        if (query.page > last) {
          setQuery((now) => (now === query ? { ...now, page: last } : now));
          return;
        }
        setView({ rows: rowsOfPage(page), total: page.total, loading: false, error: '' });
      },
      (error: unknown) => {
        if (!ticket.current()) return;
        setView({ rows: [], total: 0, loading: false, error: failureMessage(error, LIST_FAILURE) });
      },
    );
  }, [query]);

  useEffect(() => {
    const requests = gate.current;
    return () => {
      requests.cancel();
      clearTimeout(searchTimer.current);
    };
  }, []);

  const typeSearch = useCallback((text: string) => {
    setSearchText(text);
    clearTimeout(searchTimer.current);
    searchTimer.current = setTimeout(() => setQuery((now) => withSearch(now, text)), SEARCH_DELAY_MS);
  }, []);

  const changePage = useCallback(
    (page: number, pageSize: number) => setQuery((now) => withPaging(now, page, pageSize)),
    [],
  );
  const changeRange = useCallback(
    (dateRange: CustomerQuery['dateRange']) => setQuery((now) => ({ ...now, dateRange, page: 1 })),
    [],
  );
  const refresh = useCallback(() => setQuery((now) => ({ ...now, revision: now.revision + 1 })), []);

  /** The detail's merged row takes the place of the listed row with its id; an unlisted id adds nothing. */
  const replaceRow = useCallback((row: DodavaviRow) => {
    setView((now) =>
      now.rows.some((listed) => listed.id === row.id)
        ? { ...now, rows: now.rows.map((listed) => (listed.id === row.id ? row : listed)) }
        : now,
    );
  }, []);

  return { query, view, searchText, typeSearch, changePage, changeRange, refresh, replaceRow };
}
