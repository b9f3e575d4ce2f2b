import type { AssistResource, AssistResourceCategory } from '../api/client';
import type { AssistImportResult } from '../api/client/assistNormalizers';

export type ResourceScope = 'team' | 'personal';
export const UNCATEGORIZED_KEY = '__uncategorized__';
export const IMPORT_ACCEPT = '.xls,.xlsx,.csv';
const UNCATEGORIZED_NAME = '未分类';

/** Team resources are read as the merchant publishes them; an agent sees all of their own. */
export const statusOf = (scope: ResourceScope) => (scope === 'team' ? 'enabled' : 'all');

export const categoryKeyOf = (resource: AssistResource) => resource.categoryId || UNCATEGORIZED_KEY;

const byChineseText = (a: string, b: string) => a.localeCompare(b, 'zh-CN');

export const sortResources = (resources: AssistResource[]) =>
  [...resources].sort((a, b) => b.sortOrder - a.sortOrder || byChineseText(a.title, b.title));

export const sortCategories = (categories: AssistResourceCategory[]) =>
  [...categories].sort((a, b) => b.sortOrder - a.sortOrder || byChineseText(a.name, b.name));

/** During a search: only the categories with results, counted by them; unknown ones named by their first result. */
export function searchCategories(
  known: AssistResourceCategory[],
  results: AssistResource[],
  scope: ResourceScope,
): AssistResourceCategory[] {
  const counts = new Map<string, { count: number; first: AssistResource }>();
  for (const resource of results) {
    const key = categoryKeyOf(resource);
    const entry = counts.get(key);
    if (entry) entry.count += 1;
    else counts.set(key, { count: 1, first: resource });
  }
  const shown = [...counts].map(([key, { count, first }]) => {
    const category = known.find((candidate) => candidate.id === key);
    if (category) return { ...category, resourceCount: count };
    return {
      id: key,
      scope,
      name: first.categoryName || UNCATEGORIZED_NAME,
      sortOrder: 0,
      enabled: true,
      resourceCount: count,
      replyCount: 0,
      fileCount: 0,
    };
  });
  return sortCategories(shown);
}

/** The uncategorised group is the server's: it cannot be renamed or deleted. */
export const isFixedCategory = (category: AssistResourceCategory) =>
  category.id === UNCATEGORIZED_KEY || category.name.trim() === UNCATEGORIZED_NAME;

/** A new category goes in front: ten above the largest sort order. */
export const nextCategorySortOrder = (categories: AssistResourceCategory[]) =>
  Math.max(0, ...categories.map((category) => category.sortOrder)) + 10;

export const deletedCategoryText = (movedCount: number | undefined) =>
  movedCount && movedCount > 0 ? `分类已删除，${movedCount} 条资源已移入未分类` : '分类已删除';

export const importSummary = (result: AssistImportResult) =>
  `新增 ${result.createdCount} 条，更新 ${result.updatedCount} 条，跳过 ${result.skippedCount} 条`;

export const importErrorLines = (result: AssistImportResult) =>
  result.errors
    .slice(0, 5)
    .map(
      (error) =>
        `${error.row !== undefined ? `第 ${error.row} 行：` : ''}${error.field ? `[${error.field}] ` : ''}${error.message}`,
    );
