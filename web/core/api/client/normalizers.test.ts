// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { normalizeAgentIdentity } from './agentIdentity';
import {
  normalizeAssistCategory,
  normalizeAssistResource,
  normalizeCategoryList,
  normalizeExportRows,
  normalizeImportResult,
  normalizeResourcePage,
} from './assistNormalizers';
import { CUSTOMER_CONTACT_LABELS, toLabelledItems, VISITOR_DETAIL_LABELS } from './labelledItems';
import { firstNonEmpty, firstPresent, toFiniteNumber, toFlag, toTagList } from '../../records/readers';
import { normalizeVisitorProfile } from './visitorProfile';

beforeEach(() => vi.stubEnv('VITE_ONDARO_API_BASE_URL', 'https://api.example.cn/base'));
afterEach(() => vi.unstubAllEnvs());

describe('readers', () => {
  const record = { a: undefined, b: null, c: 0, d: false, e: '', f: 'x' };
  it('first present counts 0, false and "" but first non-empty does not', () => {
    expect(firstPresent(record, ['a', 'b', 'c', 'f'])).toBe(0);
    expect(firstNonEmpty(record, ['a', 'b', 'c', 'd', 'e', 'f'])).toBe('x');
  });

  it.each([
    [undefined, 7],
    [null, 0],
    ['', 0],
    ['3', 3],
    ['x', 7],
    [Infinity, 7],
  ])('toFiniteNumber(%j) with fallback 7 is %j', (value, expected) => {
    expect(toFiniteNumber(value, 7)).toBe(expected);
  });

  it.each([
    [true, true],
    [false, false],
    [0, false],
    ['0', false],
    ['false', false],
    [1, true],
    ['true', true],
    [undefined, true],
    ['off', true],
  ])('toFlag(%j) is %j', (value, expected) => {
    expect(toFlag(value)).toBe(expected);
  });

  it.each([
    ['a, b，c', ['a', 'b', 'c']],
    [
      [' a ', '', 'b'],
      ['a', 'b'],
    ],
    [undefined, []],
  ])('toTagList(%j)', (value, expected) => {
    expect(toTagList(value)).toEqual(expected);
  });
});

describe('agent identity', () => {
  it.each([
    [
      'nested merchant',
      { agentId: 'a1', merchant: { id: 'm1', name: 'N', companyName: 'C', merchantNo: 'No' } },
      { id: 'a1', agentId: 'a1', merchantId: 'm1', merchantName: 'N', companyName: 'C', merchantNo: 'No' },
    ],
    ['a numeric agent id', { agentId: 7 }, { id: '', agentId: '' }],
    [
      'snake-free flat record with blanks',
      { id: ' a2 ', account: ' acc ', avatar: '/a.png', isOwner: 'true', canUseOwnerFeatures: false },
      {
        id: 'a2',
        agentId: 'a2',
        account: 'acc',
        loginAccount: 'acc',
        avatarUrl: '/a.png',
        isOwner: false,
        canUseOwnerFeatures: false,
      },
    ],
    ['not a record', 'x', { id: '', merchantId: '', isOwner: false, mobilePushWithDesktop: false }],
  ])('%s', (_case, data, expected) => {
    expect(normalizeAgentIdentity(data)).toMatchObject(expected);
  });

  it('leaves canUseOwnerFeatures out unless it is a boolean', () => {
    expect(normalizeAgentIdentity({ canUseOwnerFeatures: 'yes' })).not.toHaveProperty('canUseOwnerFeatures');
  });
});

describe('labelled items and the visitor profile', () => {
  it('keeps only the fields with values, in table order', () => {
    expect(toLabelledItems({ phone: '', email: 'a@b.cn' }, VISITOR_DETAIL_LABELS)).toEqual([
      { label: '邮箱', value: 'a@b.cn' },
    ]);
    expect(toLabelledItems({ company: 'C', name: '王', phone: 138 }, CUSTOMER_CONTACT_LABELS)).toEqual([
      { label: '电话', value: '138' },
      { label: '客户', value: '王' },
      { label: '公司', value: 'C' },
    ]);
  });

  it('spreads the visitor and fills every list', () => {
    const profile = normalizeVisitorProfile({
      visitor: { id: 'v1', city: '杭州' },
      conversationCount: 2,
      recentEvents: [{ id: 'e' }],
    });
    expect(profile).toMatchObject({
      id: 'v1',
      city: '杭州',
      detailItems: [{ label: '城市', value: '杭州' }],
      conversationCount: 2,
      conversations: [],
      tickets: [],
      timeline: [],
      recentEvents: [{ id: 'e' }],
    });
    expect(normalizeVisitorProfile({ timeline: [1], recentEvents: [2] }).recentEvents).toEqual([1]);
    expect(normalizeVisitorProfile(undefined)).toMatchObject({ detailItems: [], offlineMessages: [] });
  });
});

describe('quick-reply categories', () => {
  it.each([
    [
      { id: 3, sort_order: '3', enabled: '0', resource_count: 4 },
      { id: '3', sortOrder: 3, enabled: false, resourceCount: 4, name: '未分类' },
    ],
    [
      { id: 'g', name: ' 售后 ', scope: 'team', merchant_id: 'm1', count: 2 },
      { name: '售后', scope: 'team', merchantId: 'm1', resourceCount: 2 },
    ],
    [
      { id: 'g', scope: 'other', merchantId: '' },
      { scope: 'personal', enabled: true },
    ],
  ])('%j', (raw, expected) => {
    expect(normalizeAssistCategory(raw)).toMatchObject(expected);
  });

  it('lists drop records without id and fall back to the item count', () => {
    expect(normalizeCategoryList({ rows: [{ id: 'a' }, { name: 'no id' }] })).toMatchObject({
      items: [{ id: 'a' }],
      total: 1,
    });
    expect(normalizeCategoryList([{ id: 'a' }]).total).toBe(1);
    expect(normalizeCategoryList({ items: [], total: 9 }).total).toBe(9);
  });
});

describe('quick-reply resources', () => {
  it('a file resource becomes an image paragraph of its resolved address', () => {
    const resource = normalizeAssistResource({
      id: 'r1',
      resource_type: 'file',
      file_url: 'uploads/a.png',
      file_name: 'a.png',
    });
    expect(resource).toMatchObject({
      resourceType: 'file',
      content: '[图片]',
      title: 'a.png',
      fileName: 'a.png',
      fileUrl: 'uploads/a.png',
    });
    expect(resource.contentHtml).toBe('<p><img src="https://api.example.cn/base/uploads/a.png" alt="a.png"></p>');
  });

  it('plain text of two lines becomes two paragraphs and titles the reply', () => {
    const resource = normalizeAssistResource({ id: 'r2', content: '第一行\n第二行', category_id: 7 });
    expect(resource.contentHtml).toBe('<p>第一行</p><p>第二行</p>');
    expect(resource).toMatchObject({
      resourceType: 'reply',
      title: resource.content,
      categoryId: '7',
      categoryName: '未分类',
    });
    expect(resource.content).toContain('第一行');
  });

  it.each([
    [
      'own HTML wins and is sanitised',
      { id: 'r', content_html: '<p onclick="x">好</p>', content: 'plain' },
      { contentHtml: '<p>好</p>' },
    ],
    ['rich plain text is kept as HTML', { id: 'r', message: '<b>粗</b>' }, { contentHtml: '<b>粗</b>', content: '粗' }],
    ['a title is plain text', { id: 'r', title: '<b>标题</b>', content: 'x' }, { title: '标题' }],
    ['no content at all', { id: 'r' }, { title: '未命名资源', content: '' }],
    [
      'snake_case file fields',
      { id: 'r', file_id: 5, file_size: '12', file_mime_type: 'image/png', tags: '甲，乙,丙' },
      { fileId: '5', fileSize: 12, fileMimeType: 'image/png', tags: ['甲', '乙', '丙'] },
    ],
  ])('%s', (_case, raw, expected) => {
    expect(normalizeAssistResource(raw)).toMatchObject(expected);
  });

  it('leaves absent optional fields out', () => {
    const resource = normalizeAssistResource({ id: 'r', content: 'x' });
    for (const field of ['fileId', 'fileName', 'fileUrl', 'fileSize', 'fileMimeType', 'ownerAgentId']) {
      expect(resource).not.toHaveProperty(field);
    }
  });

  it.each([
    [
      { items: [{ id: 'a' }, { id: 'b' }], total: 5, offset: 0 },
      { hasMore: true, pageSize: 2, limit: 2, page: 1 },
    ],
    [{ items: [{ id: 'a' }, { id: 'b' }], total: 5, offset: 3 }, { hasMore: false }],
    [
      { list: [{ id: 'a' }], hasMore: true, limit: 50, page: 2 },
      { hasMore: true, pageSize: 50, limit: 50, page: 2, total: 1 },
    ],
  ])('resource page %j', (raw, expected) => {
    expect(normalizeResourcePage(raw)).toMatchObject(expected);
  });
});

describe('import and export', () => {
  it.each([
    [
      { imported: 5, updated: 2 },
      { createdCount: 3, updatedCount: 2, skippedCount: 0, errors: [] },
    ],
    [
      { createdCount: null, updated: 2 },
      { createdCount: 0, updatedCount: 2 },
    ],
    [{ importedCount: 1, updatedCount: 4 }, { createdCount: 0 }],
    [
      {
        created: 1,
        failedRows: ['第 3 行缺少标题', { rowNumber: 4, error: '分组不存在', field: 'categoryName' }, { row: 0 }],
      },
      {
        skippedCount: 3,
        errors: [
          { message: '第 3 行缺少标题' },
          { row: 4, field: 'categoryName', message: '分组不存在' },
          { message: '导入失败' },
        ],
      },
    ],
  ])('import %j', (raw, expected) => {
    expect(normalizeImportResult(raw)).toEqual(expect.objectContaining(expected));
  });

  it('export rows take HTML first and default the category', () => {
    expect(
      normalizeExportRows({
        items: [{ category_name: '', title: null, content_html: '<p>x</p>', content: 'x', sort_order: '2' }],
      }),
    ).toEqual({
      rows: [{ categoryName: '未分类', categoryType: undefined, title: '', content: '<p>x</p>', sortOrder: 2 }],
    });
    expect(
      normalizeExportRows([{ groupName: 'g', category_type: 'team', title: 't', content: 'c' }]).rows[0],
    ).toMatchObject({
      categoryName: 'g',
      categoryType: 'team',
    });
  });
});
