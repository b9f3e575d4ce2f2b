import { resolveAssetUrl } from '../assetUrl';
import {
  containsRichTags,
  escapeHtml,
  hasImage,
  hasVideo,
  htmlToText,
  plainTextToParagraphs,
  sanitizeRichHtml,
} from '../../text/richText';
import {
  asRecord,
  firstNonEmpty,
  firstNonEmptyText,
  firstPresent,
  listOf,
  toFiniteNumber,
  toFlag,
  toTagList,
  type AnyRecord,
} from '../../records/readers';

/** Quick-reply records arrive in camelCase or snake_case, with HTML or plain content, or as image files. */
export interface AssistResourceCategory {
  id: string;
  merchantId?: string;
  scope: 'team' | 'personal';
  ownerAgentId?: string;
  name: string;
  sortOrder: number;
  enabled: boolean;
  resourceCount: number;
  replyCount: number;
  fileCount: number;
  createdAt?: string;
  updatedAt?: string;
}

export interface AssistResource {
  id: string;
  resourceType: 'reply' | 'file';
  categoryId: string;
  categoryName: string;
  scope: 'team' | 'personal';
  ownerAgentId?: string;
  title: string;
  content: string;
  contentHtml: string;
  fileId?: string;
  fileName?: string;
  fileUrl?: string;
  fileSize?: number;
  fileMimeType?: string;
  tags: string[];
  enabled: boolean;
  sortOrder: number;
  createdAt?: string;
  updatedAt?: string;
}

const UNCATEGORISED = '未分类';

/** The first non-empty source as text, or absent. */
function optionalText(record: AnyRecord, keys: readonly string[]): string | undefined {
  return firstNonEmptyText(record, keys) || undefined;
}

const trimmedText = (record: AnyRecord, keys: readonly string[]) => firstNonEmptyText(record, keys).trim();

function sharedFields(record: AnyRecord) {
  return {
    id: firstNonEmptyText(record, ['id']),
    scope: firstNonEmpty(record, ['scope']) === 'team' ? ('team' as const) : ('personal' as const),
    ownerAgentId: optionalText(record, ['ownerAgentId', 'owner_agent_id']),
    enabled: toFlag(record.enabled),
    sortOrder: toFiniteNumber(firstPresent(record, ['sortOrder', 'sort_order'])),
    createdAt: optionalText(record, ['createdAt', 'created_at']),
    updatedAt: optionalText(record, ['updatedAt', 'updated_at']),
  };
}

export function normalizeAssistCategory(value: unknown): AssistResourceCategory {
  const record = asRecord(value);
  return dropAbsent({
    ...sharedFields(record),
    merchantId: optionalText(record, ['merchantId', 'merchant_id']),
    name: trimmedText(record, ['name']) || UNCATEGORISED,
    resourceCount: toFiniteNumber(firstPresent(record, ['resourceCount', 'resource_count', 'count'])),
    replyCount: toFiniteNumber(firstPresent(record, ['replyCount', 'reply_count'])),
    fileCount: toFiniteNumber(firstPresent(record, ['fileCount', 'file_count'])),
  });
}

/** The resource's HTML: its own, else an image of its file, else its plain text as paragraphs. */
function resourceHtml(record: AnyRecord, sourceHtml: string, plainText: string, imageUrl?: string): string {
  if (sourceHtml) return sanitizeRichHtml(sourceHtml);
  if (imageUrl) {
    const alt = firstNonEmptyText({ ...record, fileName: trimmedText(record, ['fileName', 'file_name']) }, [
      'fileName',
      'title',
      'name',
    ]);
    return sanitizeRichHtml(`<p><img src="${escapeHtml(imageUrl)}" alt="${escapeHtml(alt || '图片')}"></p>`);
  }
  return sanitizeRichHtml(containsRichTags(plainText) ? plainText : plainTextToParagraphs(plainText));
}

export function normalizeAssistResource(value: unknown): AssistResource {
  const record = asRecord(value);
  const resourceType = String(firstNonEmpty(record, ['resourceType', 'resource_type']) ?? 'reply').trim();
  const isFile = resourceType === 'file';
  const fileName = trimmedText(record, ['fileName', 'file_name']);
  const fileUrl = optionalText(record, ['fileUrl', 'file_url', 'publicUrl']);
  const sourceHtml = trimmedText(record, ['contentHtml', 'content_html']);
  const plainText = trimmedText(record, ['content', 'message']);
  const imageUrl = isFile ? (resolveAssetUrl(fileUrl) ?? resolveAssetUrl(plainText)) : undefined;
  const contentHtml = resourceHtml(record, sourceHtml, plainText, imageUrl);
  const content = htmlToText(contentHtml) || (hasImage(contentHtml) ? '[图片]' : hasVideo(contentHtml) ? '[视频]' : '');
  const ownTitle = htmlToText(firstNonEmptyText(record, ['title', 'name', 'groupName']));
  const sizeGiven = record.fileSize !== undefined || record.file_size !== undefined;
  return dropAbsent({
    ...sharedFields(record),
    resourceType: isFile ? ('file' as const) : ('reply' as const),
    categoryId: firstNonEmptyText(record, ['categoryId', 'category_id']),
    categoryName: trimmedText(record, ['categoryName', 'category_name', 'groupName']) || UNCATEGORISED,
    title: ownTitle || (isFile ? fileName || '图片' : content || '未命名资源'),
    content,
    contentHtml,
    fileId: optionalText(record, ['fileId', 'file_id', 'uploadedFileId']),
    fileName: fileName || undefined,
    fileUrl,
    fileSize: sizeGiven ? toFiniteNumber(firstPresent(record, ['fileSize', 'file_size'])) : undefined,
    fileMimeType: optionalText(record, ['fileMimeType', 'file_mime_type', 'mimeType']),
    tags: toTagList(record.tags),
  });
}

/** Lists of records: from data itself or its items, rows or list; records without an id are dropped. */
function normalizedList<T extends { id: string }>(data: unknown, normalize: (value: unknown) => T): T[] {
  return listOf(data, ['items', 'rows', 'list'])
    .map(normalize)
    .filter((item) => item.id !== '');
}

export function normalizeCategoryList(data: unknown): { items: AssistResourceCategory[]; total: number } {
  const items = normalizedList(data, normalizeAssistCategory);
  return { items, total: toFiniteNumber(asRecord(data).total, items.length) };
}

export interface AssistResourcePage {
  items: AssistResource[];
  total: number;
  page: number;
  pageSize: number;
  limit: number;
  offset: number;
  hasMore: boolean;
}

export function normalizeResourcePage(data: unknown): AssistResourcePage {
  const record = asRecord(data);
  const items = normalizedList(data, normalizeAssistResource);
  const pageSize = toFiniteNumber(firstPresent(record, ['pageSize', 'limit']), items.length);
  const total = toFiniteNumber(record.total, items.length);
  const offset = toFiniteNumber(record.offset);
  return {
    items,
    total,
    page: toFiniteNumber(record.page, 1),
    pageSize,
    limit: toFiniteNumber(record.limit, pageSize),
    offset,
    hasMore: typeof record.hasMore === 'boolean' ? record.hasMore : offset + items.length < total,
  };
}

export interface AssistImportError {
  row?: number;
  field?: string;
  message: string;
}

export interface AssistImportResult {
  createdCount: number;
  updatedCount: number;
  skippedCount: number;
  errors: AssistImportError[];
}

function importError(entry: unknown): AssistImportError {
  if (typeof entry === 'string') return { message: entry };
  const record = asRecord(entry);
  const row = toFiniteNumber(firstPresent(record, ['row', 'rowNumber']));
  const field = record.field === undefined || record.field === null ? '' : String(record.field);
  return dropAbsent({
    row: row || undefined,
    field: field || undefined,
    message: firstNonEmptyText(record, ['message', 'error']) || '导入失败',
  });
}

export function normalizeImportResult(data: unknown): AssistImportResult {
  const record = asRecord(data);
  const entries = Array.isArray(record.errors)
    ? record.errors
    : Array.isArray(record.failedRows)
      ? record.failedRows
      : [];
  const updatedCount = toFiniteNumber(firstPresent(record, ['updatedCount', 'updated']));
  const imported = toFiniteNumber(firstPresent(record, ['importedCount', 'imported']));
  const createdGiven = 'createdCount' in record || 'created' in record;
  return {
    createdCount: createdGiven
      ? toFiniteNumber(firstPresent(record, ['createdCount', 'created']))
      : Math.max(0, imported - updatedCount),
    updatedCount,
    skippedCount: toFiniteNumber(firstPresent(record, ['skippedCount', 'skipped']), entries.length),
    errors: entries.map(importError),
  };
}

export interface AssistExportRow {
  categoryName: string;
  categoryType: unknown;
  title: string;
  content: string;
  sortOrder: number;
}

export function normalizeExportRows(data: unknown): { rows: AssistExportRow[] } {
  const rows = listOf(data, ['rows', 'items', 'list']).map((value) => {
    const row = asRecord(value);
    return {
      categoryName: firstNonEmptyText(row, ['categoryName', 'category_name', 'groupName']) || UNCATEGORISED,
      categoryType: firstPresent(row, ['categoryType', 'category_type']),
      title: row.title === undefined || row.title === null ? '' : String(row.title),
      content: firstNonEmptyText(row, ['contentHtml', 'content_html', 'content']),
      sortOrder: toFiniteNumber(firstPresent(row, ['sortOrder', 'sort_order'])),
    };
  });
  return { rows };
}

/** Leaves fields that are absent out of the record, so that readers see no undefined keys. */
function dropAbsent<T extends object>(record: T): T {
  return Object.fromEntries(Object.entries(record).filter(([, value]) => value !== undefined)) as T;
}
