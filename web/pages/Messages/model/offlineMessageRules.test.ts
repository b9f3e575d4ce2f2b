// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { toOfflineMessageItem } from './offlineMessageItem';
import {
  loadedItems,
  processedItem,
  ticketDraftFor,
  visibleItems,
  withArrivedMessage,
  type OfflineMessageFilter,
} from './offlineMessageRules';

const ME = 'a-1';
const record = (fields: Record<string, unknown>) => ({ visitorName: '张三', content: '想咨询价格', ...fields });

describe('offline message items', () => {
  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    [
      'contact and name from a JSON form when the record has neither',
      { id: 'o1', formValues: '{"phone":"13800000000","name":"李四"}', visitorName: undefined },
      { contact: '13800000000', visitor: '李四' },
    ],
    ['a form text that is not JSON is ignored', { id: 'o2', formValues: '{phone', phone: '' }, { contact: '—' }],
    ['the record phone before the form', { id: 'o3', phone: '139', formValues: { phone: '138' } }, { contact: '139' }],
    ['an email as contact', { id: 'o4', email: 'a@b.cn' }, { contact: 'a@b.cn' }],
    ['no content', { id: 'o5', content: '' }, { content: '暂无留言内容' }],
    ['"assigned" counts as read', { id: 'o6', status: 'assigned' }, { status: 'read' }],
    [
      '"replied" stays',
      { id: 'o7', status: 'replied', replyContent: '好的' },
      { status: 'replied', replyContent: '好的' },
    ],
    ['anything else is unread', { id: 'o8', status: 'odd' }, { status: 'unread' }],
    [
      'the channel from the form page context',
      { id: 'o9', formValues: { pageContext: { channel: 'wechat' } } },
      { channel: 'wechat', avatarChannel: 'wechat' },
    ],
    ['web without any channel', { id: 'o10' }, { channel: 'web', avatarChannel: undefined }],
    ['the owner in snake_case', { id: 'o11', handled_by_agent_id: 'a-2' }, { ownerId: 'a-2' }],
    ['an unreadable time stays as written', { id: 'o12', createdAt: '昨天' }, { time: '昨天' }],
    ['no time', { id: 'o13' }, { time: '—' }],
  ])('%s', (_, fields, expected) => {
    expect(toOfflineMessageItem(record(fields))).toMatchObject(expected);
  });

  it('shows today as "今天 HH:mm"', () => {
    const now = new Date();
    now.setHours(9, 5, 0, 0);
    expect(toOfflineMessageItem(record({ id: 'o', createdAt: now.toISOString() })).time).toBe('今天 09:05');
  });
});

describe('offline message list rules', () => {
  const items = loadedItems(
    [
      record({ id: 'mine', handledByAgentId: ME, status: 'read', phone: '138' }),
      record({ id: 'nobody', status: 'unread', visitorName: '王五', content: '张三 的 订单' }),
      record({ id: 'other', handledByAgentId: 'a-2', status: 'unread' }),
      record({ id: 'replied', status: 'replied' }),
    ],
    ME,
  );

  it('keeps the agent’s and unowned messages only, and none without an agent', () => {
    expect(items.map((item) => item.id)).toEqual(['mine', 'nobody', 'replied']);
    expect(loadedItems([record({ id: 'x' })], '')).toEqual([]);
  });

  it.each<[OfflineMessageFilter, string, string[]]>([
    ['all', '', ['mine', 'nobody', 'replied']],
    ['pending', '', ['nobody']],
    ['processed', '', ['mine', 'replied']],
    ['all', '张三', ['mine', 'nobody', 'replied']],
    ['all', ' 张三', []],
    ['all', '张 三', []],
    ['all', '138', ['mine']],
    ['processed', '订单', []],
  ])('filter %s, search %j', (filter, search, ids) => {
    expect(visibleItems(items, ME, filter, search).map((item) => item.id)).toEqual(ids);
  });

  it.each<[string, Record<string, unknown>, string[]]>([
    ['an unowned message goes first', { id: 'new' }, ['new', 'mine', 'nobody', 'replied']],
    ['a known one moves up, replaced', { id: 'replied', content: '新内容' }, ['replied', 'mine', 'nobody']],
    ['another agent’s is ignored', { id: 'new', handledByAgentId: 'a-2' }, ['mine', 'nobody', 'replied']],
    [
      'one of the agent in snake_case is taken',
      { id: 'new', handled_by_agent_id: ME },
      ['new', 'mine', 'nobody', 'replied'],
    ],
  ])('realtime: %s', (_, event, ids) => {
    const next = withArrivedMessage(items, record(event), ME);
    expect(next.map((item) => item.id)).toEqual(ids);
    expect(next[0]?.content).toBe(event.content ?? next[0]?.content);
  });

  it.each<[string, string | undefined, unknown, Record<string, unknown>]>([
    ['an unread unowned one becomes read and the agent’s', undefined, undefined, { status: 'read', ownerId: ME }],
    ['the server names the owner', undefined, 'a-2', { status: 'read', ownerId: 'a-2' }],
    ['an earlier owner stays without an answer', ME, '', { status: 'read', ownerId: ME }],
  ])('processing: %s', (_, owner, answer, expected) => {
    const item = { ...toOfflineMessageItem(record({ id: 'p' })), ownerId: owner };
    expect(processedItem(item, answer, ME)).toMatchObject(expected);
  });

  it('keeps a replied message replied when processed', () => {
    expect(processedItem(toOfflineMessageItem(record({ id: 'r', status: 'replied' })), ME, ME).status).toBe('replied');
  });

  it.each<[string | undefined, string | undefined, string]>([
    [undefined, ME, ME],
    ['a-2', ME, 'a-2'],
    [undefined, undefined, ''],
  ])('the ticket draft of a message owned by %s preselects %s', (owner, agentId, assignee) => {
    const item = { ...toOfflineMessageItem(record({ id: 't', content: '第一行\n\n 第二行 ' })), ownerId: owner };
    expect(ticketDraftFor(item, agentId)).toEqual({
      title: '张三 留言跟进',
      content: '<p>第一行</p><p>第二行</p>',
      priority: 'normal',
      assigneeId: assignee,
    });
  });
});
