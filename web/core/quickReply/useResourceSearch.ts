import { message } from 'antd';
import { useEffect, useRef, useState, type MutableRefObject } from 'react';
import type { AssistResource } from '../api/client';
import { failureMessage } from '../widgets';
import { categoryKeyOf, sortResources, statusOf, type ResourceScope } from './library';
import type { LibraryApi } from './libraryTypes';

const SEARCH_DELAY_MS = 250;

export interface SearchResult {
  results: AssistResource[];
  total: number;
}

/**
 * The keyword search of the shown scope, sent 250 ms after the last keystroke; an answer of an
 * earlier search or scope is dropped. The groups of the results are expanded; a failure shows in
 * a toast and never rejects.
 */
export function useResourceSearch(
  api: LibraryApi,
  scope: ResourceScope,
  scopeRef: MutableRefObject<ResourceScope>,
  expand: (keys: string[]) => void,
) {
  const [keyword, setKeyword] = useState('');
  const [search, setSearch] = useState<SearchResult | null>(null);
  const [searching, setSearching] = useState(false);
  const keywordRef = useRef('');
  const searchSeq = useRef(0);

  const runSearch = async (text: string, forScope: ResourceScope) => {
    const seq = ++searchSeq.current;
    const current = () => seq === searchSeq.current && scopeRef.current === forScope;
    setSearching(true);
    try {
      const result = await api.listAssistResources({
        scope: forScope,
        keyword: text,
        status: statusOf(forScope),
        page: 1,
        pageSize: 200,
      });
      if (!current()) return;
      const results = sortResources(result.data?.items ?? []);
      setSearch({ results, total: result.data?.total ?? results.length });
      expand([...new Set(results.map(categoryKeyOf))]);
    } catch (error) {
      if (!current()) return;
      setSearch({ results: [], total: 0 });
      expand([]);
      void message.error(failureMessage(error, '快捷资源搜索失败'));
    } finally {
      if (current()) setSearching(false);
    }
  };

  /** Drops the search under way and its results: the scope changed or the keyword was cleared. */
  const dropSearch = () => {
    searchSeq.current += 1;
    setSearching(false);
    setSearch(null);
  };

  useEffect(() => {
    keywordRef.current = keyword;
    const text = keyword.trim();
    if (!text) {
      dropSearch();
      expand([]);
      return undefined;
    }
    // The search shows its own result and failure.
    const timer = window.setTimeout(() => void runSearch(text, scopeRef.current), SEARCH_DELAY_MS);
    return () => window.clearTimeout(timer);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [keyword, scope]);

  return { keyword, setKeyword, keywordRef, search, searching, runSearch, dropSearch };
}
