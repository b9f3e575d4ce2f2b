// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { normalizeVisitorProfile } from '../../../core/api/client/visitorProfile';
import { rowOf } from '../testing/records';
import { extraDetailItems, historyParams, mergeVisitorProfile, readHistoryAnswer } from './customerDetail';

const profileOf = (visitor: Record<string, unknown>, extra: Record<string, unknown> = {}) =>
  normalizeVisitorProfile({ visitor: { id: 'v-1', ...visitor }, ...extra });

describe('merging the visitor profile', () => {
  it.each([
    ['a row with a real name keeps it', '客户 138', '客户 138'],
    ['a generic row name takes the profile name', '访客', '李娜'],
  ])('%s', (_, rowName, name) => {
    const merged = mergeVisitorProfile(rowOf({}, { name: rowName }), profileOf({ name: '李娜' }), new Map());
    expect(merged.name).toBe(name);
  });

  it('takes the profile facts over the row and its conversations as history, once each', () => {
    const row = rowOf({ phone: '1', tags: ['老'], remark: '旧备注', source: 'web' });
    const profile = profileOf(
      {
        phone: '2',
        source: 'wechat',
        promotionKeyword: '推广词',
        entryKeyword: '入口词',
        tags: '{新,VIP}',
        notes: '新备注',
        lastSeenAt: '2026-03-05T00:00:00Z',
      },
      {
        latestConversation: { id: 'c-2', startedAt: '2026-03-04T00:00:00Z' },
        conversations: [{ id: 'c-2' }, { id: 'c-1', startedAt: '2026-03-01T00:00:00Z' }, { startedAt: 'x' }],
      },
    );
    const merged = mergeVisitorProfile(row, profile, new Map());
    expect(merged).toMatchObject({
      visitorId: 'v-1',
      phone: '2',
      sourceCode: 'wechat',
      searchKeyword: '推广词',
      tags: ['新', 'VIP'],
      remark: '新备注',
      updatedAt: '2026-03-05T00:00:00Z',
    });
    expect(merged.conversations.map((entry) => entry.id)).toEqual(['c-2', 'c-1']);
    expect(row.conversations).toEqual([]);
  });

  it('leaves out the extras the fixed rows already show', () => {
    const items = ['访客', '电话', '当前页面', '城市', '设备'].map((label) => ({ label, value: 'x' }));
    expect(extraDetailItems(items).map((item) => item.label)).toEqual(['城市', '设备']);
  });
});

describe('the service history', () => {
  it.each([
    ['a row with a visitor', { visitorId: 'v-1' }, { visitorId: 'v-1' }],
    ['a row without one', {}, { dodavaviId: 'd-1' }],
  ])('asks by the filter of %s', (_, record, filter) => {
    expect(historyParams(rowOf(record), 3)).toEqual({
      orderBy: 'updatedAt',
      order: 'DESC',
      limit: 10,
      offset: 20,
      withTotal: true,
      ...filter,
    });
  });

  it.each([
    ['a bare list counts itself', [{ id: 'a' }, { id: 'b' }, { id: 'c' }], 3, 3],
    ['a page with a total', { items: [{ id: 'a' }], total: 23 }, 1, 23],
    ['rows with a count', { rows: [{ id: 'a' }], count: 9 }, 1, 9],
    ['no finite total', { items: [{ id: 'a' }], total: 'x' }, 1, 1],
    ['nothing usable', null, 0, 0],
  ])('%s', (_, data, count, total) => {
    const answer = readHistoryAnswer(data);
    expect([answer.items.length, answer.total]).toEqual([count, total]);
  });
});
