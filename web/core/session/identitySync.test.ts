import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../api/apiError';
import { OndaroApiError } from '../api/apiError';
import type { AgentIdentity } from '../api/client';
import { readAgentProfile } from './localSession';
import {
  deferred,
  disposeStores,
  fakeApi,
  ok,
  sessionHarness,
  setVisibility,
  settle,
  storeSession,
} from './testing/sessionFakes';

const identity = (extra: Partial<AgentIdentity> = {}) =>
  ok({ agentId: 'a-1', id: 'a-1', merchantId: 'm-1', name: '林晓', ...extra } as AgentIdentity);

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubEnv('VITE_ONDARO_API_BASE_URL', 'https://api.example.cn');
  localStorage.clear();
  setVisibility('visible');
});

afterEach(() => {
  disposeStores();
  vi.unstubAllEnvs();
  vi.useRealTimers();
});

/** A signed-in store whose identity requests answer `replies` in turn, then `identity()`. */
function syncedSession(...replies: Promise<ApiResult<AgentIdentity>>[]) {
  storeSession();
  const api = fakeApi();
  api.getCurrentAgentIdentity.mockResolvedValue(identity());
  for (const reply of replies) api.getCurrentAgentIdentity.mockReturnValueOnce(reply);
  return sessionHarness({ api });
}

describe('identity sync', () => {
  it('asks at once, then every 60 s while the page is visible', async () => {
    const session = syncedSession();
    expect(session.api.getCurrentAgentIdentity).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(60000);
    expect(session.api.getCurrentAgentIdentity).toHaveBeenCalledTimes(2);
    setVisibility('hidden');
    await vi.advanceTimersByTimeAsync(120000);
    expect(session.api.getCurrentAgentIdentity).toHaveBeenCalledTimes(2);
  });

  it('merges a matching answer into the stored profile', async () => {
    const session = syncedSession(Promise.resolve(identity({ name: '林晓(组长)', memberType: 'owner' })));
    await settle();
    expect(readAgentProfile()).toMatchObject({ name: '林晓(组长)', memberType: 'owner', status: 'online' });
    expect(session.state().agent?.name).toBe('林晓(组长)');
  });

  it('waits 5000 ms after a matching answer, but asks again at once after a failure', async () => {
    const session = syncedSession();
    await settle();
    window.dispatchEvent(new Event('focus'));
    expect(session.api.getCurrentAgentIdentity).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(5000);
    session.api.getCurrentAgentIdentity.mockRejectedValueOnce(new OndaroApiError('请求失败：502', 502));
    window.dispatchEvent(new Event('focus'));
    await settle();
    expect(session.api.getCurrentAgentIdentity).toHaveBeenCalledTimes(2);
    expect(session.logDiagnostic).toHaveBeenCalledWith('session.identity_sync_failed', {
      name: 'OndaroApiError',
      message: '请求失败：502',
      status: 502,
    });
    window.dispatchEvent(new Event('focus'));
    expect(session.api.getCurrentAgentIdentity).toHaveBeenCalledTimes(3);
  });

  it('changes nothing for another agent, and the next trigger asks again', async () => {
    const session = syncedSession(Promise.resolve(identity({ agentId: 'a-9', name: '别人' })));
    await settle();
    expect(session.logDiagnostic).toHaveBeenCalledWith('session.identity_sync_scope_mismatch', {
      expectedAgentId: 'a-1',
      expectedMerchantId: 'm-1',
      receivedAgentId: 'a-9',
      receivedMerchantId: 'm-1',
    });
    expect(readAgentProfile()?.name).toBe('林晓');
    window.dispatchEvent(new Event('focus'));
    expect(session.api.getCurrentAgentIdentity).toHaveBeenCalledTimes(2);
  });

  it('drops an answer that arrives after a sign-out or a new sign-in', async () => {
    const slow = deferred<ApiResult<AgentIdentity>>();
    const session = syncedSession(slow.promise);
    session.state().logout();
    session.api.login.mockResolvedValue(
      ok({ token: 'tok-2', accountType: 'agent', agentId: 'a-1', merchantId: 'm-1' }),
    );
    await session.state().login('lin', 'pw', false);
    slow.resolve(identity({ name: '旧答复' }));
    await settle();
    expect(readAgentProfile()?.name).not.toBe('旧答复');
  });

  it('keeps a mobile-notify flag toggled while the request ran', async () => {
    const slow = deferred<ApiResult<AgentIdentity>>();
    const session = syncedSession(slow.promise);
    session.api.saveMobilePushWithDesktop.mockResolvedValue(ok({ mobilePushWithDesktop: true }));
    await session.state().setMobilePushWithDesktop(true);
    slow.resolve(identity({ mobilePushWithDesktop: false, name: '林晓晓' }));
    await settle();
    expect(readAgentProfile()).toMatchObject({ mobilePushWithDesktop: true, name: '林晓晓' });
  });
});
