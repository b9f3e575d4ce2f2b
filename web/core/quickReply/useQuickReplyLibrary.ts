import { useCallback, useEffect, useRef, useState } from 'react';
import { ApiClient } from '../api/client';
import { categoryKeyOf, searchCategories, type ResourceScope } from './library';
import type { LibraryApi, SaveSpreadsheet, WarnDialog } from './libraryTypes';
import { useLibraryTransfer } from './useLibraryTransfer';
import { useLibraryUpkeep } from './useLibraryUpkeep';
import { useResourceSearch } from './useResourceSearch';
import { useScopeCaches } from './useScopeCaches';

export interface LibraryDependencies {
  warn: WarnDialog;
  saveSpreadsheet: SaveSpreadsheet;
  api?: LibraryApi;
}

/** The expanded category groups, readable at once by the loads that answer later. */
function useExpandedKeys() {
  const [expandedKeys, setExpandedKeys] = useState<string[]>([]);
  const expandedRef = useRef<string[]>([]);
  const expand = (keys: string[]) => {
    expandedRef.current = keys;
    setExpandedKeys(keys);
  };
  const collapse = (key: string) => expand(expandedRef.current.filter((expanded) => expanded !== key));
  return { expandedKeys, expandedRef, expand, collapse };
}

/**
 * The panel's library: the scope shown (team or personal), its cached categories and resources,
 * the search, the upkeep of personal resources and their import and export. None of its promises
 * rejects: each load, search, import and export shows its own failure in a toast, so callers may
 * drop them.
 */
export function useQuickReplyLibrary({ warn, saveSpreadsheet, api = ApiClient }: LibraryDependencies) {
  const [scope, setScope] = useState<ResourceScope>('team');
  const scopeRef = useRef<ResourceScope>('team');
  const { expandedKeys, expandedRef, expand, collapse } = useExpandedKeys();
  const caches = useScopeCaches(api, scopeRef);
  const finder = useResourceSearch(api, scope, scopeRef, expand);
  const { keywordRef, search } = finder;

  const switchScope = useCallback((next: ResourceScope) => {
    scopeRef.current = next;
    caches.dropCategoryLoad();
    finder.dropSearch();
    setScope(next);
    expand([]);
    // The load shows its own result and failure.
    if (caches.cacheOf(next).categories.length === 0) void caches.loadCategories(next);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    // The load shows its own result and failure.
    void caches.loadCategories('team');
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const onExpand = (keys: string[]) => {
    expand(keys);
    if (keywordRef.current.trim()) return;
    // Each load shows its own result and failure.
    for (const key of keys) void caches.loadResources(key, false, scopeRef.current);
  };

  const reloadShown = async (forScope: ResourceScope) => {
    await caches.loadCategories(forScope);
    const text = keywordRef.current.trim();
    if (text) await finder.runSearch(text, forScope);
    else await Promise.all(expandedRef.current.map((key) => caches.loadResources(key, true, forScope)));
  };

  const refresh = async () => {
    caches.forget(scopeRef.current);
    await reloadShown(scopeRef.current);
  };

  const upkeep = useLibraryUpkeep(api, { scopeRef, caches, collapse, reloadShown, refresh });
  const transfer = useLibraryTransfer(api, { warn, saveSpreadsheet, refresh });

  const cache = caches.cacheOf(scope);
  const categories = search ? searchCategories(cache.categories, search.results, scope) : cache.categories;
  const rowsOf = (key: string) =>
    search ? search.results.filter((resource) => categoryKeyOf(resource) === key) : (cache.resources.get(key) ?? []);

  return {
    scope,
    switchScope,
    keyword: finder.keyword,
    setKeyword: finder.setKeyword,
    categories,
    /** Every category of the scope, for the resource editor's choice and the new category's order. */
    scopeCategories: cache.categories,
    rowsOf,
    isLoaded: (key: string) => search !== null || cache.loaded.has(key),
    expandedKeys,
    onExpand,
    search,
    busy: {
      loadingCategories: caches.loadingCategories,
      loadingIds: caches.loadingIds,
      searching: finder.searching,
      importing: transfer.importing,
      exporting: transfer.exporting,
    },
    refresh,
    ...upkeep,
    importFile: transfer.importFile,
    exportFile: transfer.exportFile,
  };
}

export type QuickReplyLibrary = ReturnType<typeof useQuickReplyLibrary>;
