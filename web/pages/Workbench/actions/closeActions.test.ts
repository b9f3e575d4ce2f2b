import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { OndaroApiError } from '../../../core/api/apiError';
import { conversation, fakeWorkbench, NOW, SCOPE, settle } from '../store/testing/fakeWorkbench';
import type { ActionsEnv } from './actionEnv';
import { closeWithGuards } from './closeActions';

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});
afterEach(() => {
  vi.useRealTimers();
});

async function closing(answer: () => Promise<unknown>) {
  const bench = fakeWorkbench();
  bench.store.setScope(SCOPE);
  bench.server.answerPage([conversation('a'), conversation('b')]);
  await settle();
  const closeConversation = vi.fn(answer);
  const env = {
    api: { closeConversation },
    discardDraft: vi.fn(),
    newRequestId: () => 'request-1',
  } as unknown as ActionsEnv;
  const core = bench.store.core;
  const local = core.localCopy('a')!;
  const token = core.tracker.capture();
  return { bench, core, env, local, token, closeConversation };
}

describe('closeWithGuards', () => {
  it('sends the guards and applies the closed conversation with its closing line', async () => {
    const { bench, core, env, local, token, closeConversation } = await closing(() =>
      Promise.resolve({
        ok: true,
        message: '会话已关闭',
        data: { ...conversation('a', { status: 'closed' }), message: { id: 'm-close', content: '会话已结束' } },
      }),
    );
    const closed = await closeWithGuards(
      core,
      env,
      local,
      { expectedLastVisitorMessageAt: 't-1', requiredDeliveredMessageIds: ['m-1'] },
      token,
    );
    expect(closed).toBe(true);
    expect(closeConversation).toHaveBeenCalledWith('a', {
      clientRequestId: 'request-1',
      requiredDeliveredMessageIds: ['m-1'],
      guardLastVisitorMessage: true,
      expectedLastVisitorMessageAt: 't-1',
    });
    expect(bench.snapshot.cache.find((item) => item.id === 'a')?.status).toBe('closed');
    expect(bench.snapshot.messages.get('a')?.map((entry) => entry.id)).toContain('m-close');
    expect(env.discardDraft).toHaveBeenCalledWith('a');
    expect(core.closeTokens.size).toBe(0);
  });

  it.each<[string, number, boolean, string | undefined]>([
    ['a 404 removes the conversation without a toast', 404, false, undefined],
    ['a 403 removes it too', 403, false, undefined],
    ['another failure shows its message and keeps the conversation', 409, true, '访客刚发来新消息，请查看后再结束会话'],
  ])('%s', async (_name, status, kept, toast) => {
    const { bench, core, env, local, token } = await closing(() =>
      Promise.reject(new OndaroApiError('访客刚发来新消息，请查看后再结束会话', status)),
    );
    expect(await closeWithGuards(core, env, local, {}, token)).toBe(false);
    expect(bench.snapshot.tabList.some((item) => item.id === 'a')).toBe(kept);
    if (toast) expect(bench.page.errorToast).toHaveBeenCalledWith(toast);
    else expect(bench.page.errorToast).not.toHaveBeenCalled();
  });

  it('takes a failure as the close when a frame closed the conversation meanwhile', async () => {
    const { bench, core, env, local, token } = await closing(async () => {
      bench.push('conversation.closed', conversation('a', { status: 'closed', closedAt: new Date(NOW).toISOString() }));
      bench.frame();
      throw new OndaroApiError('会话已结束', 409);
    });
    expect(await closeWithGuards(core, env, local, {}, token)).toBe(true);
    expect(bench.page.errorToast).not.toHaveBeenCalled();
  });

  it('drops an answer that arrives after the scope changed', async () => {
    const { bench, core, env, local, token } = await closing(async () => {
      bench.store.setScope('other-scope');
      return { ok: true, message: '', data: conversation('a', { status: 'closed' }) };
    });
    expect(await closeWithGuards(core, env, local, {}, token)).toBe(false);
    expect(env.discardDraft).not.toHaveBeenCalled();
  });
});
