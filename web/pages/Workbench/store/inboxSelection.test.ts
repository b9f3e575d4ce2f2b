import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SUPPORT_INBOX_ID, SYSTEM_INBOX_ID } from './inboxIds';
import { conversation, fakeWorkbench, NOW, SCOPE, settle } from './testing/fakeWorkbench';

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('inbox selection', () => {
  it.each([
    ['the system inbox from 最近', SYSTEM_INBOX_ID, '?tab=recent', '?tab=mine&systemInbox=system%3Amessages'],
    ['the support inbox', SUPPORT_INBOX_ID, '?tab=mine', '?tab=mine&supportInbox=Velmora%3Asupport'],
  ])('selects %s in 聊天 and names it in the query', async (_name, id, start, query) => {
    const bench = fakeWorkbench(start === '?tab=recent' ? 'recent' : 'mine');
    bench.store.setScope(SCOPE);
    bench.server.answerPage([conversation('a')]);
    await settle();
    bench.store.selectInbox(id);
    expect(bench.snapshot).toMatchObject({ selectedId: id, tab: 'mine', pending: false, foregroundRunning: false });
    expect(bench.page.replaceQuery).toHaveBeenLastCalledWith(query);
  });

  it('keeps the bell’s link as it is and hiding the shown system inbox gives the selection back to the list', async () => {
    const bench = fakeWorkbench();
    bench.store.setScope(SCOPE);
    bench.server.answerPage([conversation('a')]);
    await settle();
    bench.store.applyQuery('?tab=mine&systemInbox=system%3Amessages&openSystemInbox=1');
    bench.page.replaceQuery.mockClear();
    vi.spyOn(bench.page, 'currentQuery').mockReturnValue('?tab=mine&systemInbox=system%3Amessages&openSystemInbox=1');
    bench.store.selectInbox(SYSTEM_INBOX_ID);
    expect(bench.page.replaceQuery).not.toHaveBeenCalled();
    bench.store.leaveSystemInbox();
    expect(bench.snapshot.selectedId).toBe('a');
    expect(bench.page.replaceQuery).toHaveBeenLastCalledWith('?tab=mine');
  });

  it('takes the support inbox and its query value from an agent without owner features', async () => {
    const bench = fakeWorkbench();
    bench.store.setScope(SCOPE);
    bench.server.answerPage([conversation('a')]);
    await settle();
    bench.store.selectInbox(SUPPORT_INBOX_ID);
    vi.spyOn(bench.page, 'currentQuery').mockReturnValue('?tab=mine&supportInbox=Velmora%3Asupport&x=1');
    bench.store.leaveSupportInbox();
    expect(bench.snapshot.selectedId).not.toBe(SUPPORT_INBOX_ID);
    expect(bench.page.replaceQuery).toHaveBeenLastCalledWith('?tab=mine&x=1');
  });

  it.each([
    ['a window focus', 'focus'],
    ['a return to visibility', 'visibility'],
    ['the 30 s refresh', 'timer'],
  ])('keeps an inbox selection through %s, asking no conversation messages for it', async (_name, trigger) => {
    const bench = fakeWorkbench();
    bench.store.setScope(SCOPE);
    bench.server.answerPage([conversation('a')]);
    await settle();
    for (const id of [SYSTEM_INBOX_ID, SUPPORT_INBOX_ID]) {
      bench.store.selectInbox(id);
      vi.mocked(bench.deps.messages.loadMessagePage).mockClear();
      await vi.advanceTimersByTimeAsync(2_000);
      if (trigger === 'timer') await vi.advanceTimersByTimeAsync(30_000);
      else bench.store.attentionChanged(trigger as 'focus' | 'visibility');
      while (bench.server.pages.length) bench.server.answerPage([conversation('a')]);
      await settle();
      expect(bench.deps.messages.loadMessagePage).not.toHaveBeenCalledWith(id, 0, expect.anything());
      expect(bench.snapshot.selectedId).toBe(id);
    }
  });
});
