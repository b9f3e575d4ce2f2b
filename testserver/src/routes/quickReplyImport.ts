import type { QuickReply, QuickReplyGroup } from '../data/types';
import { badRequest, ok, type Reply } from '../envelope';
import { newId, stamp, type Caller, type Fields } from './access';

const MAX_ROWS = 1000;
// The client's editors' limits.
export const MAX_SORT_ORDER = 999_999;
export const MAX_GROUP_NAME = 50;
export const MAX_REPLY_TITLE = 100;

const isSortOrder = (value: unknown) =>
  value === undefined || (Number.isInteger(value) && (value as number) >= 0 && (value as number) <= MAX_SORT_ORDER);

interface ImportError {
  rowNumber: number;
  field: string;
  error: string;
}

/**
 * Imports spreadsheet rows into the caller's personal library (the owner's "team" rows into
 * the team library): groups by name, replies updated by title within a group, others created.
 * The answer takes the older form {importedCount, updatedCount, failedRows}.
 */
export function quickReplyImport(caller: Caller, body: Fields): Reply {
  const rows = body.rows;
  if (!Array.isArray(rows)) return badRequest('rows必须是列表', 'INVALID_FIELD');
  if (rows.length > MAX_ROWS) return badRequest(`一次最多导入 ${MAX_ROWS} 行`, 'TOO_MANY_ROWS');
  const { data } = caller.state;
  const failedRows: ImportError[] = [];
  let created = 0;
  let updated = 0;
  rows.forEach((value: unknown, index) => {
    const row = (value !== null && typeof value === 'object' ? value : {}) as Fields;
    const rowNumber = typeof row.rowNumber === 'number' ? row.rowNumber : index + 2;
    const title = typeof row.title === 'string' ? row.title.trim() : '';
    const content = typeof row.content === 'string' ? row.content : '';
    if (!title) return failedRows.push({ rowNumber, field: 'title', error: '标题不能为空' });
    if (!content.trim()) return failedRows.push({ rowNumber, field: 'content', error: '内容不能为空' });
    if (!isSortOrder(row.sortOrder)) {
      return failedRows.push({ rowNumber, field: 'sortOrder', error: `排序须为 0 到 ${MAX_SORT_ORDER} 的整数` });
    }
    const scope: QuickReplyGroup['scope'] = row.categoryType === 'team' && caller.agent.isOwner ? 'team' : 'personal';
    const owner = scope === 'personal' ? caller.agent.id : '';
    const name = (typeof row.categoryName === 'string' && row.categoryName.trim()) || '未分类';
    const at = stamp(caller.state);
    let group = data.quickReplyGroups.find(
      (candidate) =>
        candidate.merchantId === caller.agent.merchantId &&
        candidate.scope === scope &&
        candidate.ownerAgentId === owner &&
        candidate.name === name,
    );
    if (!group) {
      group = {
        id: newId(caller.state, 'g'),
        merchantId: caller.agent.merchantId,
        scope,
        ownerAgentId: owner,
        name,
        sortOrder: 0,
        enabled: true,
        createdAt: at,
        updatedAt: at,
        legacyForm: false,
      };
      data.quickReplyGroups.push(group);
    }
    const html = /<[a-z][^>]*>/i.test(content) ? content : `<p>${content}</p>`;
    const existing = data.quickReplies.find((reply) => reply.categoryId === group.id && reply.title === title);
    const sortOrder = (row.sortOrder as number | undefined) ?? 0;
    if (existing) {
      Object.assign(existing, { contentHtml: html, content: html.replace(/<[^>]+>/g, ''), sortOrder, updatedAt: at });
      updated += 1;
      return;
    }
    const reply: QuickReply = {
      id: newId(caller.state, 'q'),
      merchantId: caller.agent.merchantId,
      categoryId: group.id,
      scope,
      ownerAgentId: owner,
      resourceType: 'reply',
      title,
      contentHtml: html,
      content: html.replace(/<[^>]+>/g, ''),
      fileId: '',
      fileName: '',
      fileUrl: '',
      fileSize: 0,
      fileMimeType: '',
      tags: [],
      enabled: true,
      sortOrder,
      createdAt: at,
      updatedAt: at,
      legacyForm: false,
    };
    data.quickReplies.push(reply);
    created += 1;
  });
  return ok(
    { importedCount: created + updated, updatedCount: updated, failedRows },
    `导入完成：新增 ${created} 条，更新 ${updated} 条`,
  );
}
