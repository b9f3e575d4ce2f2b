import { message } from 'antd';
import type { MutableRefObject } from 'react';
import type { AssistResource, AssistResourceCategory } from '../api/client';
import { isBlankRichText, sanitizeRichHtml } from '../text/richText';
import { runAction } from '../widgets';
import { deletedCategoryText, type ResourceScope } from './library';
import type { CategoryValues, LibraryApi, ResourceValues } from './libraryTypes';
import type { useScopeCaches } from './useScopeCaches';

interface UpkeepContext {
  scopeRef: MutableRefObject<ResourceScope>;
  caches: Pick<ReturnType<typeof useScopeCaches>, 'cacheOf' | 'forget'>;
  /** Folds a deleted category's group. */
  collapse: (key: string) => void;
  /** Loads the scope's categories again, and the shown resources or search. */
  reloadShown: (forScope: ResourceScope) => Promise<void>;
  /** `reloadShown` of the shown scope, with its resources forgotten first. */
  refresh: () => Promise<void>;
}

/**
 * The agent's upkeep of personal categories and resources: each change is saved, confirmed in a
 * toast and followed by a reload of what is shown; a refused one shows its failure and resolves
 * false (or nothing) instead of rejecting.
 */
export function useLibraryUpkeep(api: LibraryApi, { scopeRef, caches, collapse, reloadShown, refresh }: UpkeepContext) {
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
    collapse(category.id);
    const cache = caches.cacheOf(forScope);
    cache.categories = cache.categories.filter((candidate) => candidate.id !== category.id);
    caches.forget(forScope, [category.id]);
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
    caches.forget(scopeRef.current, [editing?.categoryId ?? '', values.categoryId ?? '']);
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
    caches.forget(scopeRef.current, [resource.categoryId]);
    await refresh();
  };

  return { saveCategory, deleteCategory, saveResource, deleteResource };
}
