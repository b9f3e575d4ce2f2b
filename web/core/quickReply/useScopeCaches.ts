import { message } from 'antd';
import { useRef, useState, type MutableRefObject } from 'react';
import type { AssistResource, AssistResourceCategory } from '../api/client';
import { failureMessage } from '../widgets';
import { sortCategories, sortResources, statusOf, UNCATEGORIZED_KEY, type ResourceScope } from './library';
import type { LibraryApi } from './libraryTypes';

export interface ScopeCache {
  categories: AssistResourceCategory[];
  resources: Map<string, AssistResource[]>;
  loaded: Set<string>;
}

const emptyCache = (): ScopeCache => ({ categories: [], resources: new Map(), loaded: new Set() });

/**
 * One cache of categories and their resources per scope, for the panel's life, and a sequence for
 * each kind of load, so that an answer of an earlier scope or load of the same category is dropped.
 * Each load shows its own failure in a toast and never rejects.
 */
export function useScopeCaches(api: LibraryApi, scopeRef: MutableRefObject<ResourceScope>) {
  const [, setVersion] = useState(0);
  const [loadingCategories, setLoadingCategories] = useState(false);
  const [loadingIds, setLoadingIds] = useState<ReadonlySet<string>>(new Set());
  const caches = useRef({ team: emptyCache(), personal: emptyCache() });
  const categorySeq = useRef(0);
  const resourceSeqs = useRef(new Map<string, number>());
  const changed = () => setVersion((version) => version + 1);
  const markLoading = (id: string, on: boolean) =>
    setLoadingIds((ids) => {
      const next = new Set(ids);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });

  const loadCategories = async (forScope: ResourceScope) => {
    const seq = ++categorySeq.current;
    const current = () => seq === categorySeq.current && scopeRef.current === forScope;
    setLoadingCategories(true);
    try {
      const result = await api.listAssistResourceCategories({ scope: forScope, status: statusOf(forScope) });
      if (!current()) return;
      const items = result.data?.items ?? [];
      const shown = forScope === 'team' ? items.filter((category) => category.enabled) : items;
      caches.current[forScope].categories = sortCategories(shown);
      changed();
    } catch (error) {
      if (current()) void message.error(failureMessage(error, '快捷资源分类加载失败'));
    } finally {
      if (current()) setLoadingCategories(false);
    }
  };

  const loadResources = async (id: string, forced: boolean, forScope: ResourceScope) => {
    const cache = caches.current[forScope];
    if (!id || id === UNCATEGORIZED_KEY || (!forced && cache.loaded.has(id))) return;
    const seq = (resourceSeqs.current.get(id) ?? 0) + 1;
    resourceSeqs.current.set(id, seq);
    const current = () => resourceSeqs.current.get(id) === seq && scopeRef.current === forScope;
    markLoading(id, true);
    try {
      const result = await api.listAssistResources({
        scope: forScope,
        categoryId: id,
        status: statusOf(forScope),
        page: 1,
        pageSize: 100,
      });
      if (!current()) return;
      cache.loaded.add(id);
      cache.resources.set(id, sortResources(result.data?.items ?? []));
      changed();
    } catch (error) {
      if (current()) void message.error(failureMessage(error, '快捷资源加载失败'));
    } finally {
      if (current()) markLoading(id, false);
    }
  };

  /** Drops the category load under way: its scope is no longer shown. */
  const dropCategoryLoad = () => {
    categorySeq.current += 1;
    setLoadingCategories(false);
  };

  /** Forgets the resources of the categories (all of the scope's without ids), so they load again. */
  const forget = (forScope: ResourceScope, ids?: string[]) => {
    const cache = caches.current[forScope];
    for (const id of ids ?? [...cache.loaded, ...cache.resources.keys()]) {
      cache.loaded.delete(id);
      cache.resources.delete(id);
    }
  };

  return {
    cacheOf: (forScope: ResourceScope) => caches.current[forScope],
    loadCategories,
    loadResources,
    dropCategoryLoad,
    forget,
    loadingCategories,
    loadingIds,
  };
}
