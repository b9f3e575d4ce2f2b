import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { conversation, fakeWorkbench, NOW, SCOPE, settle } from '../store/testing/fakeWorkbench';

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('the send pipeline’s workbench targets', () => {
  it('dismiss the conversation’s notices and reload the tab without a message', async () => {
    const bench = fakeWorkbench();
    bench.store.setScope(SCOPE);
    bench.server.answerPage([conversation('a')]);
    await settle();
    const targets = bench.store.sendTargets();
    targets.dismissConversationNotices('a');
    expect(bench.notices.dismissConversationNotices).toHaveBeenCalledWith('a');
    targets.reloadTab();
    expect(bench.server.pages).toHaveLength(1);
    bench.server.answerPage([conversation('a')]);
    await settle();
    expect(bench.page.successToast).not.toHaveBeenCalled();
  });
});
