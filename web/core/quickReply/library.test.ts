// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { AssistResource, AssistResourceCategory } from '../api/client';
import {
  deletedCategoryText,
  importErrorLines,
  importSummary,
  isFixedCategory,
  nextCategorySortOrder,
  searchCategories,
  sortResources,
} from './library';

const category = (id: string, name: string, sortOrder: number): AssistResourceCategory => ({
  id,
  scope: 'personal',
  name,
  sortOrder,
  enabled: true,
  resourceCount: 9,
  replyCount: 0,
  fileCount: 0,
});
const resource = (id: string, categoryId: string, title: string, sortOrder = 0, categoryName = ''): AssistResource => ({
  id,
  resourceType: 'reply',
  categoryId,
  categoryName,
  scope: 'personal',
  title,
  content: '',
  contentHtml: '',
  tags: [],
  enabled: true,
  sortOrder,
});

describe('quick resource library', () => {
  it('orders by sort order, then by Chinese title', () => {
    const sorted = sortResources([resource('1', 'a', '乙'), resource('2', 'a', '甲'), resource('3', 'a', '丙', 5)]);
    expect(sorted.map((item) => item.id)).toEqual(['3', '2', '1']);
  });

  it('groups search results: known categories counted, unknown ones named by their first result, empty ones hidden', () => {
    const known = [category('a', '售前', 10), category('b', '售后', 20)];
    const shown = searchCategories(
      known,
      [resource('1', 'a', 'x'), resource('2', 'a', 'y'), resource('3', 'z', 'w', 0, '旧分类'), resource('4', '', 'v')],
      'personal',
    );
    expect(shown.map((item) => [item.id, item.name, item.resourceCount])).toEqual([
      ['a', '售前', 2],
      ['z', '旧分类', 1],
      ['__uncategorized__', '未分类', 1],
    ]);
  });

  it.each([
    [[], 10],
    [[category('a', 'x', 35), category('b', 'y', 5)], 45],
  ])('proposes a sort order above %j', (categories, expected) => {
    expect(nextCategorySortOrder(categories)).toBe(expected);
  });

  it.each([
    [category('__uncategorized__', '其他', 0), true],
    [category('c', ' 未分类 ', 0), true],
    [category('c', '售前', 0), false],
  ])('keeps the uncategorised group fixed: %o', (value, fixed) => {
    expect(isFixedCategory(value)).toBe(fixed);
  });

  it('summarises an import and lists its first five errors', () => {
    const result = {
      createdCount: 2,
      updatedCount: 1,
      skippedCount: 6,
      errors: [
        { row: 3, field: 'title', message: '标题不能为空' },
        { message: '未知错误' },
        ...Array.from({ length: 4 }, (_, index) => ({ row: 10 + index, message: '内容不能为空' })),
      ],
    };
    expect(importSummary(result)).toBe('新增 2 条，更新 1 条，跳过 6 条');
    expect(importErrorLines(result)).toEqual([
      '第 3 行：[title] 标题不能为空',
      '未知错误',
      '第 10 行：内容不能为空',
      '第 11 行：内容不能为空',
      '第 12 行：内容不能为空',
    ]);
    expect([deletedCategoryText(3), deletedCategoryText(0)]).toEqual([
      '分类已删除，3 条资源已移入未分类',
      '分类已删除',
    ]);
  });
});
