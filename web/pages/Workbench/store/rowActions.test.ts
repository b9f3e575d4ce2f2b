import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../../core/api/apiError';
import { applyActionConversation } from '../actions/applyResult';
import type { ConversationItem } from '../model/conversationTypes';
import { conversation, fakeWorkbench, NOW, SCOPE, settle } from './testing/fakeWorkbench';

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});
afterEach(() => {
  vi.useRealTimers();
});

async function loaded(records: unknown[]) {
  const bench = fakeWorkbench();
  bench.store.setScope(SCOPE);
  bench.server.answerPage(records);
  await settle();
  return bench;
}

const row = (bench: Awaited<ReturnType<typeof loaded>>, id: string) => {
  const found = bench.snapshot.tabList.find((entry) => entry.id === id);
  if (!found) throw new Error(`no row ${id}`);
  return found;
};

describe('mark unread', () => {
  it.each([
    ['no count in the answer', {}, 1],
    ['the answer’s count', { unreadCount: 3 }, 3],
    ['a zero count', { unreadCount: 0 }, 1],
  ])('sets the row unread from %s', async (_name, data, unread) => {
    const bench = await loaded([conversation('a'), conversation('b')]);
    bench.server.api.markConversationUnread.mockResolvedValueOnce({ ok: true, message: '会话已设为未读', data });
    await bench.store.markUnread(row(bench, 'a'));
    expect(row(bench, 'a').unread).toBe(unread);
    expect(bench.page.successToast).toHaveBeenCalledWith('会话已设为未读');
  });

  it.each([
    ['unread', { unread: 2 }],
    ['closed', { status: 'closed' }],
    ['another agent’s', { assignedAgentId: 'someone' }],
  ])('leaves a row that is %s alone', async (_name, fields) => {
    const bench = await loaded([conversation('a')]);
    await bench.store.markUnread({ ...row(bench, 'a'), ...(fields as Partial<ConversationItem>) });
    expect(bench.server.api.markConversationUnread).not.toHaveBeenCalled();
  });
});

describe('visitor flags', () => {
  it('saves one flag at a time and puts the confirmed one on every row of the visitor', async () => {
    const bench = await loaded([conversation('a', { visitorId: 'v' }), conversation('b', { visitorId: 'v' })]);
    let answer: (value: ApiResult) => void = () => undefined;
    bench.server.api.saveVisitorFlag.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    const saving = bench.store.saveFlagChoice(row(bench, 'a'), 'red');
    expect(bench.snapshot.flagSavingVisitorId).toBe('v');
    await bench.store.saveFlagChoice(row(bench, 'b'), 'blue');
    expect(bench.server.api.saveVisitorFlag).toHaveBeenCalledTimes(1);
    answer({ ok: true, message: '', data: { visitorId: 'v', flagColor: 'red', visitorFlagUpdatedAt: 'x' } });
    await saving;
    expect(bench.snapshot.tabList.map((entry) => entry.visitorFlagColor)).toEqual(['red', 'red']);
    expect(bench.snapshot.flagSavingVisitorId).toBe('');
  });

  it('keeps the rows when the server confirms another colour', async () => {
    const bench = await loaded([conversation('a', { visitorId: 'v' })]);
    bench.server.api.saveVisitorFlag.mockResolvedValueOnce({ ok: true, message: '', data: { visitorId: 'v' } });
    await bench.store.saveFlagChoice(row(bench, 'a'), 'green');
    expect(row(bench, 'a').visitorFlagColor).toBeUndefined();
    expect(bench.page.errorToast).toHaveBeenCalledWith('服务器未确认旗子标记，请重试');
  });
});

describe('rename', () => {
  it('renames every row of the visitor and refuses a blank name', async () => {
    const bench = await loaded([conversation('a', { visitorId: 'v' }), conversation('b', { visitorId: 'w' })]);
    expect(await bench.store.renameVisitor('  ', row(bench, 'a'))).toBe(false);
    expect(bench.page.warningToast).toHaveBeenCalledWith('用户名不能为空');
    expect(await bench.store.renameVisitor(' 老王 ', row(bench, 'a'))).toBe(true);
    expect(bench.server.api.saveVisitorName).toHaveBeenCalledWith('v', '老王');
    expect(bench.snapshot.tabList.map((entry) => [entry.id, entry.visitor])).toEqual([
      ['b', '访客 w'],
      ['a', '老王'],
    ]);
  });

  it.each([
    ['a list reload', 'reload'],
    ['a close’s answer', 'close'],
  ])('keeps the new name against the old one that %s still brings', async (_name, copy) => {
    const bench = await loaded([conversation('a', { visitorId: 'v', visitorName: '张三' })]);
    await bench.store.renameVisitor('老王', row(bench, 'a'));
    const server = conversation('a', { visitorId: 'v', visitorName: '张三', status: 'closed' });
    if (copy === 'reload') {
      void bench.store.refreshList();
      bench.server.answerPage([server]);
      await settle();
    } else {
      bench.store.core.batch(() => applyActionConversation(bench.store.core, row(bench, 'a'), server));
    }
    expect(row(bench, 'a').visitor).toBe('老王');
  });

  it('drops an answer that arrives after the scope changed', async () => {
    const bench = await loaded([conversation('a', { visitorId: 'v' })]);
    const saving = bench.store.renameVisitor('新名字', row(bench, 'a'));
    bench.store.setScope('other-scope');
    expect(await saving).toBe(false);
  });
});
