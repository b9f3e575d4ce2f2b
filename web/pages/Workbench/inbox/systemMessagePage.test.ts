// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { messageTime, pagerText, pagerTotal, systemEntryOf } from './systemMessagePage';

describe('system message page', () => {
  it.each([
    ['a full first page with more', 1, 30, true, [1, 30], '1-30 / 更多'],
    ['the last page', 3, 7, false, [61, 67], '共 67 条'],
  ] as const)('pages %s', (_name, page, shown, hasMore, range, text) => {
    const total = pagerTotal(page, shown, hasMore);
    expect(pagerText(total, [...range], hasMore)).toBe(text);
  });

  it('describes the entry by the newest message and counts the unread ones', () => {
    const entry = systemEntryOf([
      { id: '1', title: '旧', content: '<p>旧内容</p>', receivedAt: '2026-12-15T10:00:00Z', status: 'read' },
      { id: '2', title: '新公告', content: '<p> </p>', receivedAt: '2026-12-16T09:00:00Z', unread: true },
    ]);
    expect(entry).toMatchObject({ description: '新公告', unread: 1, sortAt: Date.parse('2026-12-16T09:00:00Z') });
    expect(systemEntryOf([]).description).toBe('系统推送的通知消息');
  });

  it.each([
    ['', ''],
    ['不是时间', ''],
  ])('formats %j as %j', (value, text) => {
    expect(messageTime(value)).toBe(text);
  });
});
