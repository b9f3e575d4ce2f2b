import type { QuickReply, QuickReplyGroup } from '../data/types';
import { badRequest, ok, type Reply } from '../envelope';
import type { Router } from '../router';
import {
  authed,
  bodyOf,
  conflict,
  found,
  newId,
  oneOf,
  optionalText,
  queryOf,
  refuse,
  stamp,
  whole,
  type Caller,
  type Fields,
} from './access';
import { MAX_GROUP_NAME, MAX_REPLY_TITLE, MAX_SORT_ORDER, quickReplyImport } from './quickReplyImport';
import { snakeKeys } from './views';

const GROUP_SNAKE = new Set(['merchantId', 'ownerAgentId', 'sortOrder', 'resourceCount', 'createdAt', 'updatedAt']);
const REPLY_SNAKE = new Set([
  'merchantId',
  'categoryId',
  'categoryName',
  'ownerAgentId',
  'resourceType',
  'contentHtml',
  'fileId',
  'fileName',
  'fileUrl',
  'fileSize',
  'fileMimeType',
  'sortOrder',
  'createdAt',
  'updatedAt',
]);

/** Personal groups and replies belong to their agent; the team library to the merchant. */
export function visibleTo(
  caller: Caller,
  record: { merchantId: string; scope: string; ownerAgentId: string },
): boolean {
  return (
    record.merchantId === caller.agent.merchantId &&
    (record.scope === 'team' || record.ownerAgentId === caller.agent.id)
  );
}

/** Only the owner changes the team library. */
function mayChange(caller: Caller, record: { scope: string }): void {
  if (record.scope === 'team' && !caller.agent.isOwner) refuse('只有商户管理员可以修改团队话术');
}

function groupView(caller: Caller, group: QuickReplyGroup): Fields {
  const { legacyForm: _legacy, ...fields } = group;
  const resourceCount = caller.state.data.quickReplies.filter((reply) => reply.categoryId === group.id).length;
  const view = { ...fields, resourceCount };
  return group.legacyForm ? snakeKeys(view, GROUP_SNAKE) : view;
}

export function replyView(caller: Caller, reply: QuickReply): Fields {
  const { legacyForm: _legacy, ...fields } = reply;
  const group = caller.state.data.quickReplyGroups.find((candidate) => candidate.id === reply.categoryId);
  const view = { ...fields, categoryName: group?.name ?? '' };
  return reply.legacyForm ? snakeKeys(view, REPLY_SNAKE) : view;
}

const scopeOf = (query: Fields) => oneOf(query, 'scope', ['team', 'personal'] as const, 'personal');
const statusOf = (query: Fields) => oneOf(query, 'status', ['enabled', 'all'] as const, 'all');

function listGroups(caller: Caller, query: Fields): Reply {
  const scope = scopeOf(query);
  const status = statusOf(query);
  const groups = caller.state.data.quickReplyGroups
    .filter((group) => group.scope === scope && visibleTo(caller, group) && (status === 'all' || group.enabled))
    .sort((a, b) => a.sortOrder - b.sortOrder)
    .map((group) => groupView(caller, group));
  // The personal library answers in the older "rows" form.
  return ok(scope === 'team' ? { items: groups, total: groups.length } : { rows: groups, total: groups.length });
}

function groupFields(body: Fields, partial: boolean) {
  const name = optionalText(body, 'name').trim();
  if (!partial && !name) throw badRequest('分组名称不能为空', 'MISSING_FIELD');
  if (name.length > MAX_GROUP_NAME) throw badRequest(`分组名称不能超过 ${MAX_GROUP_NAME} 个字`, 'INVALID_FIELD');
  const sortOrder = body.sortOrder === undefined ? undefined : whole(body.sortOrder, 0, 0, MAX_SORT_ORDER);
  if (body.enabled !== undefined && typeof body.enabled !== 'boolean')
    throw badRequest('enabled必须是布尔值', 'INVALID_FIELD');
  return { name, sortOrder, enabled: body.enabled as boolean | undefined };
}

function createGroup(caller: Caller, body: Fields): Reply {
  const scope = scopeOf(body);
  const fields = groupFields(body, false);
  const group: QuickReplyGroup = {
    id: newId(caller.state, 'g'),
    merchantId: caller.agent.merchantId,
    scope,
    ownerAgentId: scope === 'personal' ? caller.agent.id : '',
    name: fields.name,
    sortOrder: fields.sortOrder ?? 0,
    enabled: fields.enabled ?? true,
    createdAt: stamp(caller.state),
    updatedAt: '',
    legacyForm: false,
  };
  group.updatedAt = group.createdAt;
  mayChange(caller, group);
  if (
    caller.state.data.quickReplyGroups.some(
      (other) => visibleTo(caller, other) && other.scope === scope && other.name === group.name,
    )
  ) {
    return conflict('分组名称已存在', 'DUPLICATE_NAME');
  }
  caller.state.data.quickReplyGroups.push(group);
  return ok(groupView(caller, group), '分组已创建');
}

function groupOf(caller: Caller, id: string): QuickReplyGroup {
  const group = found(
    caller.state.data.quickReplyGroups.find((candidate) => candidate.id === id),
    '分组',
  );
  if (!visibleTo(caller, group)) refuse('不能修改其他客服的分组');
  mayChange(caller, group);
  return group;
}

function updateGroup(caller: Caller, id: string, body: Fields): Reply {
  const group = groupOf(caller, id);
  const fields = groupFields(body, true);
  if (fields.name) group.name = fields.name;
  if (fields.sortOrder !== undefined) group.sortOrder = fields.sortOrder;
  if (fields.enabled !== undefined) group.enabled = fields.enabled;
  group.updatedAt = stamp(caller.state);
  return ok(groupView(caller, group), '分组已保存');
}

function deleteGroup(caller: Caller, id: string): Reply {
  const group = groupOf(caller, id);
  const moved = caller.state.data.quickReplies.filter((reply) => reply.categoryId === group.id);
  for (const reply of moved) reply.categoryId = '';
  caller.state.data.quickReplyGroups = caller.state.data.quickReplyGroups.filter((candidate) => candidate !== group);
  return ok({ movedCount: moved.length }, '分组已删除');
}

function listReplies(caller: Caller, query: Fields): Reply {
  const scope = scopeOf(query);
  const status = statusOf(query);
  const categoryId = optionalText(query, 'categoryId');
  const keyword = optionalText(query, 'keyword').trim();
  const page = whole(query.page, 1, 1, 10000);
  const pageSize = whole(query.pageSize, 20, 1, 200);
  const chosen = caller.state.data.quickReplies
    .filter((reply) => reply.scope === scope && visibleTo(caller, reply) && (status === 'all' || reply.enabled))
    .filter((reply) => !categoryId || reply.categoryId === categoryId)
    .filter((reply) => !keyword || `${reply.title}${reply.content}${reply.fileName}`.includes(keyword))
    .sort((a, b) => a.sortOrder - b.sortOrder);
  const offset = (page - 1) * pageSize;
  const items = chosen.slice(offset, offset + pageSize).map((reply) => replyView(caller, reply));
  return ok({ items, total: chosen.length, page, pageSize, offset });
}

function replyFields(caller: Caller, body: Fields, reply: QuickReply): void {
  if (body.categoryId !== undefined) {
    const categoryId = optionalText(body, 'categoryId');
    if (categoryId) {
      const group = found(
        caller.state.data.quickReplyGroups.find((candidate) => candidate.id === categoryId),
        '分组',
      );
      if (!visibleTo(caller, group)) refuse('不能使用其他客服的分组');
      reply.scope = group.scope;
      reply.ownerAgentId = group.ownerAgentId;
    }
    reply.categoryId = categoryId;
  }
  if (body.title !== undefined) reply.title = optionalText(body, 'title').trim();
  if (body.contentHtml !== undefined) reply.contentHtml = optionalText(body, 'contentHtml');
  if (body.content !== undefined)
    reply.content = optionalText(body, 'content')
      .replace(/<[^>]+>/g, '')
      .trim();
  if (body.sortOrder !== undefined) reply.sortOrder = whole(body.sortOrder, 0, 0, MAX_SORT_ORDER);
  if (body.enabled !== undefined) {
    if (typeof body.enabled !== 'boolean') throw badRequest('enabled必须是布尔值', 'INVALID_FIELD');
    reply.enabled = body.enabled;
  }
  if (reply.title.length > MAX_REPLY_TITLE) throw badRequest(`标题不能超过 ${MAX_REPLY_TITLE} 个字`, 'INVALID_FIELD');
  if (reply.resourceType === 'reply' && !reply.content && !reply.contentHtml)
    throw badRequest('话术内容不能为空', 'MISSING_FIELD');
}

function createReply(caller: Caller, body: Fields): Reply {
  const at = stamp(caller.state);
  const reply: QuickReply = {
    id: newId(caller.state, 'q'),
    merchantId: caller.agent.merchantId,
    categoryId: '',
    scope: scopeOf(body),
    ownerAgentId: caller.agent.id,
    resourceType: oneOf(body, 'resourceType', ['reply', 'file'] as const, 'reply'),
    title: '',
    contentHtml: '',
    content: '',
    fileId: optionalText(body, 'fileId'),
    fileName: optionalText(body, 'fileName'),
    fileUrl: optionalText(body, 'fileUrl'),
    fileSize: 0,
    fileMimeType: optionalText(body, 'fileMimeType'),
    tags: [],
    enabled: true,
    sortOrder: 0,
    createdAt: at,
    updatedAt: at,
    legacyForm: false,
  };
  replyFields(caller, body, reply);
  if (reply.scope === 'team') reply.ownerAgentId = '';
  mayChange(caller, reply);
  caller.state.data.quickReplies.push(reply);
  return ok(replyView(caller, reply), '话术已创建');
}

function replyOf(caller: Caller, id: string): QuickReply {
  const reply = found(
    caller.state.data.quickReplies.find((candidate) => candidate.id === id),
    '话术',
  );
  if (!visibleTo(caller, reply)) refuse('不能修改其他客服的话术');
  mayChange(caller, reply);
  return reply;
}

function updateReply(caller: Caller, id: string, body: Fields): Reply {
  const reply = replyOf(caller, id);
  replyFields(caller, body, reply);
  reply.updatedAt = stamp(caller.state);
  return ok(replyView(caller, reply), '话术已保存');
}

function deleteReply(caller: Caller, id: string): Reply {
  const reply = replyOf(caller, id);
  caller.state.data.quickReplies = caller.state.data.quickReplies.filter((candidate) => candidate !== reply);
  return ok({ id }, '话术已删除');
}

function exportReplies(caller: Caller): Reply {
  // The agent's export holds their own library only, never the team's.
  const rows = caller.state.data.quickReplies
    .filter((reply) => reply.scope === 'personal' && visibleTo(caller, reply))
    .map((reply) => {
      const group = caller.state.data.quickReplyGroups.find((candidate) => candidate.id === reply.categoryId);
      return {
        categoryName: group?.name ?? '',
        categoryType: reply.scope,
        title: reply.title,
        contentHtml: reply.contentHtml,
        content: reply.content,
        sortOrder: reply.sortOrder,
      };
    });
  return ok({ rows });
}

export function quickReplyRoutes(router: Router): Router {
  const G = '/api/ondaro/quick-reply-groups';
  const Q = '/api/ondaro/quick-replies';
  const id = (params: Record<string, string>) => params.id ?? '';
  return router
    .add(
      'GET',
      G,
      authed((context, caller) => listGroups(caller, queryOf(context))),
    )
    .add(
      'POST',
      G,
      authed((context, caller) => createGroup(caller, bodyOf(context))),
    )
    .add(
      'PATCH',
      `${G}/:id`,
      authed((context, caller) => updateGroup(caller, id(context.params), bodyOf(context))),
    )
    .add(
      'DELETE',
      `${G}/:id`,
      authed((context, caller) => deleteGroup(caller, id(context.params))),
    )
    .add(
      'GET',
      `${Q}/export`,
      authed((_context, caller) => exportReplies(caller)),
    )
    .add(
      'POST',
      `${Q}/import`,
      authed((context, caller) => quickReplyImport(caller, bodyOf(context))),
    )
    .add(
      'GET',
      Q,
      authed((context, caller) => listReplies(caller, queryOf(context))),
    )
    .add(
      'POST',
      Q,
      authed((context, caller) => createReply(caller, bodyOf(context))),
    )
    .add(
      'PATCH',
      `${Q}/:id`,
      authed((context, caller) => updateReply(caller, id(context.params), bodyOf(context))),
    )
    .add(
      'DELETE',
      `${Q}/:id`,
      authed((context, caller) => deleteReply(caller, id(context.params))),
    );
}
