import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { OndaroApiError } from '../../../core/api/apiError';
import { conversationTabQuery } from '../model/conversationTabs';
import { AGENT, conversation, fakeWorkbench, NOW, SCOPE, settle } from './testing/fakeWorkbench';

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('a failed load of the chosen tab', () => {
  it.each(['queue', 'recent'] as const)(
    'keeps %s chosen with no conversation of 聊天 shown, and the retry loads it',
    async (tab) => {
      const bench = fakeWorkbench();
      bench.store.setScope(SCOPE);
      bench.server.answerPage([conversation('a'), conversation('b')]);
      await settle();
      bench.store.changeTab(tab);
      bench.server.pages.shift()!.reject(new OndaroApiError('服务暂不可用', 503));
      await settle();
      expect(bench.snapshot).toMatchObject({ tab, selectedId: '', syncFailed: true });
      expect(bench.page.currentQuery()).toBe(`?tab=${tab}`);

      void bench.store.refreshList();
      expect(bench.server.pages[0]?.params).toMatchObject(conversationTabQuery(tab, AGENT)!);
      const archived = { status: 'closed', workbenchArchivedAt: new Date(NOW - 60_000).toISOString() };
      const record =
        tab === 'queue' ? conversation('q', { status: 'queue', assignedAgentId: '' }) : conversation('q', archived);
      bench.server.answerPage([record]);
      await settle();
      expect(bench.server.api.getConversation).not.toHaveBeenCalled();
      expect(bench.snapshot).toMatchObject({ tab, selectedId: 'q', syncFailed: false });
      expect(bench.page.currentQuery()).toContain(`tab=${tab}`);
    },
  );
});
