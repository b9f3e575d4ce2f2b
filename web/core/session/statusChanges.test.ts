import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../api/apiError';
import { OndaroApiError } from '../api/apiError';
import { getAuthToken, readAgentProfile, saveSession } from './localSession';
import {
  agentProfile,
  deferred,
  disposeStores,
  fakeApi,
  ok,
  sessionHarness,
  settle,
  storeSession,
} from './testing/sessionFakes';

beforeEach(() => {
  vi.stubEnv('VITE_ONDARO_API_BASE_URL', 'https://api.example.cn');
  localStorage.clear();
  localStorage.setItem('agent-desktop-device-id', 'desktop-here');
});

afterEach(() => {
  disposeStores();
  vi.unstubAllEnvs();
});

function signedIn(extra = {}) {
  storeSession('tok-1', extra);
  return sessionHarness();
}

describe('setStatus', () => {
  it('keeps one function identity for the life of the store', async () => {
    const session = signedIn();
    const { setStatus, setMobilePushWithDesktop } = session.state();
    session.api.updateAgentStatus.mockResolvedValue(ok({ status: 'busy' }));
    await setStatus('busy');
    session.state().logout();
    expect(session.state().setStatus).toBe(setStatus);
    expect(session.state().setMobilePushWithDesktop).toBe(setMobilePushWithDesktop);
  });

  it('runs changes one after another; a failed one does not stop the next', async () => {
    const session = signedIn();
    const first = deferred<ApiResult>();
    session.api.updateAgentStatus
      .mockReturnValueOnce(first.promise)
      .mockResolvedValueOnce(ok({ status: 'away', desktopStatus: 'away' }));
    const failed = session.state().setStatus('busy');
    const next = session.state().setStatus('away');
    await settle();
    expect(session.api.updateAgentStatus).toHaveBeenCalledTimes(1);
    expect(session.api.updateAgentStatus).toHaveBeenCalledWith('a-1', 'busy', {
      clientType: 'desktop',
      deviceId: 'desktop-here',
    });
    const error = new OndaroApiError('状态无效', 400);
    first.reject(error);
    await expect(failed).rejects.toBe(error);
    await next;
    expect(session.api.updateAgentStatus).toHaveBeenCalledTimes(2);
    expect(readAgentProfile()?.status).toBe('away');
  });

  it.each([
    [
      'the answer',
      { status: 'busy', desktopStatus: 'away', mobileStatus: 'online' },
      { status: 'away', device: 'mobile' },
    ],
    ['the requested status without data', undefined, { status: 'busy', device: 'desktop' }],
  ])('takes the status from %s and turns realtime back on', async (_name, data, expected) => {
    const session = signedIn({ realtimeDisabled: true, status: 'offline' });
    session.api.updateAgentStatus.mockResolvedValue(ok(data));
    await session.state().setStatus('busy');
    expect(readAgentProfile()).toMatchObject({ ...expected, realtimeDisabled: false });
    expect(session.state().agent).toMatchObject(expected);
  });

  it('drops a run queued before a sign-out, and a reply that arrives after one', async () => {
    const session = signedIn();
    const slow = deferred<ApiResult>();
    session.api.updateAgentStatus.mockReturnValueOnce(slow.promise);
    const running = session.state().setStatus('busy');
    const queued = session.state().setStatus('away');
    await settle();
    session.state().logout();
    slow.resolve(ok({ status: 'busy' }));
    await Promise.all([running, queued]);
    expect(session.api.updateAgentStatus).toHaveBeenCalledTimes(1);
    expect(readAgentProfile()).toBeNull();
  });

  it('keeps a status chosen while the start-up snapshot was on its way, and reads the snapshot anew', async () => {
    storeSession('tok-1');
    const snapshot = deferred<ApiResult>();
    const change = deferred<ApiResult>();
    const api = fakeApi();
    api.getWorkbenchBootstrap.mockReturnValueOnce(snapshot.promise);
    api.updateAgentStatus.mockReturnValue(change.promise);
    const session = sessionHarness({ api });
    await settle();
    const changing = session.state().setStatus('busy');
    snapshot.resolve(ok({ presence: [{ id: 'a-1', status: 'away', desktopStatus: 'away', name: '新名字' }] }));
    await settle();
    // The snapshot is older than the change: its name applies, its status does not.
    expect(readAgentProfile()).toMatchObject({ status: 'online', name: '新名字' });
    change.resolve(ok({ status: 'busy', desktopStatus: 'busy' }));
    await changing;
    await settle();
    expect(readAgentProfile()?.status).toBe('busy');
    expect(api.getWorkbenchBootstrap.mock.calls).toEqual([[{ force: false }], [{ force: true }]]);
  });

  it('drops a reply after another agent signed in meanwhile', async () => {
    const session = signedIn();
    const slow = deferred<ApiResult>();
    session.api.updateAgentStatus.mockReturnValueOnce(slow.promise);
    const running = session.state().setStatus('busy');
    await settle();
    saveSession('tok-2', agentProfile({ id: 'a-2' }));
    window.dispatchEvent(new StorageEvent('storage', { key: 'agent-profile' }));
    slow.resolve(ok({ status: 'busy' }));
    await running;
    expect(readAgentProfile()).toMatchObject({ id: 'a-2', status: 'online' });
  });
});

describe('setMobilePushWithDesktop', () => {
  it('saves the confirmed flag and shows the save as running meanwhile', async () => {
    const session = signedIn();
    const slow = deferred<ApiResult<{ mobilePushWithDesktop?: boolean }>>();
    session.api.saveMobilePushWithDesktop.mockReturnValueOnce(slow.promise);
    const saving = session.state().setMobilePushWithDesktop(true);
    expect(session.state().mobilePushSaving).toBe(true);
    await expect(session.state().setMobilePushWithDesktop(false)).rejects.toThrow('手机通知设置正在保存，请稍候');
    slow.resolve(ok({ mobilePushWithDesktop: true }));
    await saving;
    expect(session.state().mobilePushSaving).toBe(false);
    expect(readAgentProfile()?.mobilePushWithDesktop).toBe(true);
  });

  it('fails when the server does not confirm the flag, and changes nothing', async () => {
    const session = signedIn();
    session.api.saveMobilePushWithDesktop.mockResolvedValue(ok({}));
    await expect(session.state().setMobilePushWithDesktop(true)).rejects.toThrow(
      '服务端未确认手机通知设置，请更新服务端后重试',
    );
    expect(readAgentProfile()?.mobilePushWithDesktop).toBe(false);
    expect(session.state().mobilePushSaving).toBe(false);
  });

  it('does nothing signed out, or when another window holds the stored token', async () => {
    const session = signedIn();
    localStorage.setItem('agent-token', 'tok-other');
    await session.state().setMobilePushWithDesktop(true);
    session.state().logout();
    await session.state().setMobilePushWithDesktop(true);
    expect(session.api.saveMobilePushWithDesktop).not.toHaveBeenCalled();
  });

  it('drops a reply that arrives after a new sign-in, whose own save may start at once', async () => {
    const session = signedIn();
    const slow = deferred<ApiResult<{ mobilePushWithDesktop?: boolean }>>();
    session.api.saveMobilePushWithDesktop.mockReturnValueOnce(slow.promise);
    const oldSave = session.state().setMobilePushWithDesktop(true);
    session.state().logout();
    session.api.login.mockResolvedValue(
      ok({ token: 'tok-2', accountType: 'agent', agentId: 'a-1', merchantId: 'm-1' }),
    );
    await session.state().login('lin', 'pw', false);
    session.api.saveMobilePushWithDesktop.mockResolvedValueOnce(ok({ mobilePushWithDesktop: false }));
    await session.state().setMobilePushWithDesktop(false);
    slow.resolve(ok({ mobilePushWithDesktop: true }));
    await oldSave;
    expect([getAuthToken(), readAgentProfile()?.mobilePushWithDesktop]).toEqual(['tok-2', false]);
  });
});
