import { message } from 'antd';
import { useCallback, useEffect, useRef, useState } from 'react';
import { ApiClient, type AssistResource, type AssistResourceCategory } from '../api/client';
import { isBlankRichText, sanitizeRichHtml } from '../text/richText';
import { failureMessage, runAction } from '../widgets';
import {
  categoryKeyOf,
  deletedCategoryText,
  importErrorLines,
  importSummary,
  searchCategories,
  sortCategories,
  sortResources,
  statusOf,
  UNCATEGORIZED_KEY,
  type ResourceScope,
} from './library';
import { readImportFile } from './readImportFile';

export type LibraryApi = Pick<
  typeof ApiClient,
  | 'listAssistResourceCategories'
  | 'listAssistResources'
  | 'createAssistResourceCategory'
  | 'updateAssistResourceCategory'
  | 'deleteAssistResourceCategory'
  | 'createAssistResource'
  | 'updateAssistResource'
  | 'deleteAssistResource'
  | 'importAssistResources'
  | 'exportAssistResources'
>;

export interface CategoryValues {
  name: string;
  sortOrder?: number | null;
  enabled: boolean;
}

export interface ResourceValues extends Omit<CategoryValues, 'name'> {
  categoryId?: string | null;
  title: string;
  contentHtml: string;
}

/** Shows the partial-import warning; the panel passes its Modal.useModal instance. */
export type WarnDialog = (title: string, lines: string[]) => void;

/**
 * Saves an export as a file: false when the agent cancels. The shell saves through its own
 * dialog and a browser downloads; the page that shows the panel brings the one it runs in.
 */
export type SaveSpreadsheet = (bytes: Uint8Array, fileName: string) => Promise<boolean>;

export interface LibraryDependencies {
  warn: WarnDialog;
  saveSpreadsheet: SaveSpreadsheet;
  api?: LibraryApi;
}

interface ScopeCache {
  categories: AssistResourceCategory[];
  resources: Map<string, AssistResource[]>;
  loaded: Set<string>;
}

/** The file's bytes; FileReader reads every kind of Blob the page is handed. */
const emptyCache = (): ScopeCache => ({ categories: [], resources: new Map(), loaded: new Set() });
const SEARCH_DELAY_MS = 250;

/**
 * The panel's library: one cache per scope for the panel's life, and a sequence for every kind of
 * load, so that an answer of an earlier scope, search or load of the same category is dropped.
 * None of its promises rejects: each load, search, import and export shows its own failure in a
 * toast, so callers may drop them.
 */
export function useQuickReplyLibrary({ warn, saveSpreadsheet, api = ApiClient }: LibraryDependencies) {
  const [scope, setScope] = useState<ResourceScope>('team');
  const [keyword, setKeyword] = useState('');
  const [, setVersion] = useState(0);
  const [expandedKeys, setExpandedKeys] = useState<string[]>([]);
  const [search, setSearch] = useState<{ results: AssistResource[]; total: number } | null>(null);
  const [loadingCategories, setLoadingCategories] = useState(false);
  const [loadingIds, setLoadingIds] = useState<ReadonlySet<string>>(new Set());
  const [searching, setSearching] = useState(false);
  const [importing, setImporting] = useState(false);
  const [exporting, setExporting] = useState(false);

  const caches = useRef({ team: emptyCache(), personal: emptyCache() });
  const scopeRef = useRef<ResourceScope>('team');
  const keywordRef = useRef('');
  const expandedRef = useRef<string[]>([]);
  const categorySeq = useRef(0);
  const searchSeq = useRef(0);
  const resourceSeqs = useRef(new Map<string, number>());
  const changed = () => setVersion((version) => version + 1);
  const expand = (keys: string[]) => {
    expandedRef.current = keys;
    setExpandedKeys(keys);
  };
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

  const endSearch = () => {
    searchSeq.current += 1;
    setSearching(false);
    setSearch(null);
    expand([]);
  };

  useEffect(() => {
    keywordRef.current = keyword;
    const text = keyword.trim();
    if (!text) {
      endSearch();
      return undefined;
    }
    // The search shows its own result and failure.
    const timer = window.setTimeout(() => void runSearch(text, scopeRef.current), SEARCH_DELAY_MS);
    return () => window.clearTimeout(timer);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [keyword, scope]);

  const switchScope = useCallback((next: ResourceScope) => {
    scopeRef.current = next;
    categorySeq.current += 1;
    searchSeq.current += 1;
    setScope(next);
    setLoadingCategories(false);
    setSearching(false);
    setSearch(null);
    expand([]);
    // The load shows its own result and failure.
    if (caches.current[next].categories.length === 0) void loadCategories(next);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    // The load shows its own result and failure.
    void loadCategories('team');
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const onExpand = (keys: string[]) => {
    expand(keys);
    if (keywordRef.current.trim()) return;
    // Each load shows its own result and failure.
    for (const key of keys) void loadResources(key, false, scopeRef.current);
  };

  const reloadShown = async (forScope: ResourceScope) => {
    await loadCategories(forScope);
    const text = keywordRef.current.trim();
    if (text) await runSearch(text, forScope);
    else await Promise.all(expandedRef.current.map((key) => loadResources(key, true, forScope)));
  };

  const forget = (cache: ScopeCache, ids?: string[]) => {
    for (const id of ids ?? [...cache.loaded, ...cache.resources.keys()]) {
      cache.loaded.delete(id);
      cache.resources.delete(id);
    }
  };

  const refresh = async () => {
    forget(caches.current[scopeRef.current]);
    await reloadShown(scopeRef.current);
  };

  const saveCategory = async (editing: AssistResourceCategory | undefined, values: CategoryValues) => {
    const body = { name: values.name.trim(), sortOrder: values.sortOrder ?? 0, enabled: values.enabled };
    const pending = editing
      ? api.updateAssistResourceCategory(editing.id, body)
      : api.createAssistResourceCategory(body);
    const result = await runAction(pending, { success: false, errorMessage: '分类保存失败' });
    if (!result) return false;
    void message.success(editing ? '分类已更新' : '分类已新增');
    await refresh();
    return true;
  };

  const deleteCategory = async (category: AssistResourceCategory) => {
    const forScope = scopeRef.current;
    const result = await runAction(api.deleteAssistResourceCategory(category.id), {
      success: false,
      errorMessage: '分类删除失败',
    });
    if (!result) return;
    void message.success(deletedCategoryText(result.data?.movedCount));
    expand(expandedRef.current.filter((key) => key !== category.id));
    const cache = caches.current[forScope];
    cache.categories = cache.categories.filter((candidate) => candidate.id !== category.id);
    forget(cache, [category.id]);
    await reloadShown(forScope);
  };

  const saveResource = async (editing: AssistResource | undefined, values: ResourceValues) => {
    const contentHtml = sanitizeRichHtml(values.contentHtml);
    if (isBlankRichText(contentHtml)) {
      void message.warning('请输入资源内容或插入图片');
      return false;
    }
    const body = {
      categoryId: values.categoryId || null,
      title: values.title.trim(),
      contentHtml,
      sortOrder: values.sortOrder ?? 0,
      enabled: values.enabled,
    };
    const pending = editing
      ? api.updateAssistResource(editing.id, body)
      : api.createAssistResource({ ...body, resourceType: 'reply' });
    const result = await runAction(pending, { success: false, errorMessage: '资源保存失败' });
    if (!result) return false;
    void message.success(editing ? '快捷资源已更新' : '快捷资源已新增');
    // A moved resource must leave its old group as well.
    forget(caches.current[scopeRef.current], [editing?.categoryId ?? '', values.categoryId ?? '']);
    await refresh();
    return true;
  };

  const deleteResource = async (resource: AssistResource) => {
    const result = await runAction(api.deleteAssistResource(resource.id), {
      success: false,
      errorMessage: '资源删除失败',
    });
    if (!result) return;
    void message.success('快捷资源已删除');
    forget(caches.current[scopeRef.current], [resource.categoryId]);
    await refresh();
  };

  const importFile = async (file: Blob) => {
    setImporting(true);
    try {
      const rows = await readImportFile(file);
      const answer = (await api.importAssistResources(rows)).data ?? {
        createdCount: 0,
        updatedCount: 0,
        skippedCount: 0,
        errors: [],
      };
      const summary = importSummary(answer);
      if (answer.skippedCount > 0) warn('导入完成，部分数据已跳过', [summary, ...importErrorLines(answer)]);
      else void message.success(summary);
      await refresh();
    } catch (error) {
      void message.error(failureMessage(error, '快捷资源导入失败'));
    } finally {
      setImporting(false);
    }
  };

  const exportFile = async () => {
    setExporting(true);
    try {
      const sheet = await import('./resourceSheet');
      const rows = (await api.exportAssistResources()).data?.rows ?? [];
      const saved = await saveSpreadsheet(
        sheet.workbookBytes(sheet.buildExportWorkbook(rows)),
        sheet.exportFileName(new Date()),
      );
      if (saved) void message.success(`已导出 ${rows.length} 条个人快捷资源`);
    } catch (error) {
      void message.error(failureMessage(error, '快捷资源导出失败'));
    } finally {
      setExporting(false);
    }
  };

  const cache = caches.current[scope];
  const categories = search ? searchCategories(cache.categories, search.results, scope) : cache.categories;
  const rowsOf = (key: string) =>
    search ? search.results.filter((resource) => categoryKeyOf(resource) === key) : (cache.resources.get(key) ?? []);

  return {
    scope,
    switchScope,
    keyword,
    setKeyword,
    categories,
    /** Every category of the scope, for the resource editor's choice and the new category's order. */
    scopeCategories: cache.categories,
    rowsOf,
    isLoaded: (key: string) => search !== null || cache.loaded.has(key),
    expandedKeys,
    onExpand,
    search,
    busy: { loadingCategories, loadingIds, searching, importing, exporting },
    refresh,
    saveCategory,
    deleteCategory,
    saveResource,
    deleteResource,
    importFile,
    exportFile,
  };
}

export type QuickReplyLibrary = ReturnType<typeof useQuickReplyLibrary>;
