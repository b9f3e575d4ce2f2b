import type { ApiResult } from '../apiError';
import { request } from '../request';
import {
  normalizeAssistCategory,
  normalizeAssistResource,
  normalizeCategoryList,
  normalizeExportRows,
  normalizeImportResult,
  normalizeResourcePage,
  type AssistExportRow,
  type AssistImportResult,
  type AssistResource,
  type AssistResourceCategory,
  type AssistResourcePage,
} from './assistNormalizers';
import { json } from './commandFirst';
import type { QueryParams } from './conversations';
import { API, idSegment } from './paths';

const GROUPS = `${API}/quick-reply-groups`;
const REPLIES = `${API}/quick-replies`;

/** Every quick-reply read and write answers its normalised record; ok and message stay the server's. */
async function normalized<T>(pending: Promise<ApiResult>, normalize: (data: unknown) => T): Promise<ApiResult<T>> {
  const result = await pending;
  return { ...result, data: normalize(result.data) };
}

/** The server keeps the plain content beside the HTML: the body's content, else its HTML. */
function withContent(body: Record<string, unknown>): Record<string, unknown> {
  return { ...body, content: body.content !== undefined ? body.content : body.contentHtml };
}

export function listAssistResourceCategories(
  params: QueryParams = {},
): Promise<ApiResult<{ items: AssistResourceCategory[]; total: number }>> {
  return normalized(request(GROUPS, { params }), normalizeCategoryList);
}

export function listAssistResources(params: QueryParams = {}): Promise<ApiResult<AssistResourcePage>> {
  return normalized(request(REPLIES, { params }), normalizeResourcePage);
}

export function createAssistResourceCategory(
  body: Record<string, unknown>,
): Promise<ApiResult<AssistResourceCategory>> {
  return normalized(request(GROUPS, json('POST', body)), normalizeAssistCategory);
}

export async function updateAssistResourceCategory(
  id: string,
  body: Record<string, unknown>,
): Promise<ApiResult<AssistResourceCategory>> {
  return normalized(request(`${GROUPS}/${idSegment(id, '分组')}`, json('PATCH', body)), normalizeAssistCategory);
}

export async function deleteAssistResourceCategory(id: string): Promise<ApiResult<{ movedCount?: number }>> {
  return request(`${GROUPS}/${idSegment(id, '分组')}`, { method: 'DELETE' });
}

export function createAssistResource(body: Record<string, unknown>): Promise<ApiResult<AssistResource>> {
  return normalized(request(REPLIES, json('POST', withContent(body))), normalizeAssistResource);
}

export async function updateAssistResource(
  id: string,
  body: Record<string, unknown>,
): Promise<ApiResult<AssistResource>> {
  return normalized(
    request(`${REPLIES}/${idSegment(id, '快捷回复')}`, json('PATCH', withContent(body))),
    normalizeAssistResource,
  );
}

export async function deleteAssistResource(id: string): Promise<ApiResult> {
  return request(`${REPLIES}/${idSegment(id, '快捷回复')}`, { method: 'DELETE' });
}

export interface ImportRow {
  rowNumber?: number;
  categoryName: string;
  categoryType?: unknown;
  title: string;
  content: string;
  sortOrder?: number;
}

export function importAssistResources(rows: ImportRow[]): Promise<ApiResult<AssistImportResult>> {
  return normalized(request(`${REPLIES}/import`, json('POST', { rows })), normalizeImportResult);
}

export function exportAssistResources(): Promise<ApiResult<{ rows: AssistExportRow[] }>> {
  return normalized(request(`${REPLIES}/export`), normalizeExportRows);
}
