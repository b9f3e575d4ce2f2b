// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { toTicketEventItem, ticketEventLabel, ticketListRows, toTicketItem } from './ticketRecords';

describe('ticket records', () => {
  it.each<[Record<string, unknown>, Partial<ReturnType<typeof toTicketItem>>]>([
    [
      { id: 't1', status: 'waiting_dodavavi' },
      { status: 'processing', title: '未命名工单', contentText: '暂无内容' },
    ],
    [
      { id: 't2', status: 'odd' },
      { status: 'open', source: '手动' },
    ],
    [{ id: 't3', offlineMessageId: 'o1', conversationId: 'c1' }, { source: '离线留言' }],
    [
      { id: 't4', conversationId: 'c1', content: '<p>你好 <b>世界</b></p>' },
      { source: '会话', contentText: '你好 世界' },
    ],
    [
      { id: 't5', status: 'closed' },
      { status: 'closed', handled: true },
    ],
  ])('%j', (record, expected) => {
    expect(toTicketItem(record)).toMatchObject(expected);
  });

  it.each<[Record<string, unknown>, string]>([
    [{ eventType: 'status', fromStatus: 'resolved', toStatus: 'closed' }, '状态 处理中 \u2192 已处理'],
    [{ eventType: 'assign' }, '分配 未分配 \u2192 未分配'],
    [{ eventType: 'created' }, '创建工单'],
    [{ eventType: 'odd' }, '跟进记录'],
  ])('titles %j', (event, title) => {
    expect(ticketEventLabel(toTicketEventItem(event))).toBe(title);
  });

  it.each<[unknown, number]>([
    [[{ id: 'a' }], 1],
    [{ items: [{ id: 'a' }, { id: 'b' }] }, 2],
    [{ rows: [{ id: 'a' }] }, 1],
    [null, 0],
  ])('reads the rows of %j', (answer, count) => {
    expect(ticketListRows(answer)).toHaveLength(count);
  });
});
