import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../api/apiError';
import { buildNotificationScope } from '../notificationScope';
import { deferred, disposeStores, ok, sessionHarness, settle, storeSession } from './testing/sessionFakes';

const scopeOf = (sessionId: string) => buildNotificationScope({ merchantId: 'm-1', agentId: 'a-1', sessionId });

beforeEach(() => {
  vi.stubEnv('VITE_ONDARO_API_BASE_URL', 'https://api.example.cn');
  localStorage.clear();
});

afterEach(() => {
  disposeStores();
  vi.unstubAllEnvs();
});

async function desktopSession(options: { desktop?: boolean } = {}) {
  storeSession('tok-1', { status: 'busy' });
  const session = sessionHarness(options);
  await settle();
  return session;
}

describe('status report', () => {
  it('reports the signed-in state, and offline with an empty scope after a sign-out', async () => {
    const session = await desktopSession();
    expect(session.bridge.reportStatus).toHaveBeenLastCalledWith('busy', true, {
      scope: scopeOf('s-1'),
      mobilePushWithDesktop: false,
    });
    session.state().logout();
    await settle();
    expect(session.bridge.reportStatus).toHaveBeenLastCalledWith('offline', false, {
      scope: '',
      mobilePushWithDesktop: false,
    });
  });

  it('skips a report whose token is no longer the stored one', async () => {
    storeSession('tok-1');
    const session = sessionHarness();
    localStorage.setItem('agent-token', 'tok-other');
    await settle();
    expect(session.bridge.reportStatus).not.toHaveBeenCalled();
  });

  it.each([
    ['an error text', '不允许的窗口', '不允许的窗口'],
    ['an Error', new Error('bridge gone'), 'bridge gone'],
    ['nothing to read', undefined, 'unknown'],
  ])('logs a refused report with %s as a diagnostic', async (_case, failure, logged) => {
    storeSession('tok-1', { status: 'busy' });
    const session = sessionHarness();
    session.bridge.reportStatus.mockRejectedValue(failure);
    await settle();
    expect(session.logDiagnostic).toHaveBeenCalledWith('session.report_status_failed', { error: logged });
  });

  it('does nothing of the exchange in a browser', async () => {
    const session = await desktopSession({ desktop: false });
    expect(session.bridge.reportStatus).not.toHaveBeenCalled();
    expect(session.bridge.onTrayStatusChange).not.toHaveBeenCalled();
    expect(session.bridge.onCloseRequested).not.toHaveBeenCalled();
  });

  it('records a close request of the main window while signed in', async () => {
    const session = await desktopSession();
    session.bridge.requestClose();
    expect(session.logDiagnostic).toHaveBeenCalledWith('frontend.close_requested', { action: 'hide_to_tray' });
    session.state().logout();
    expect(session.bridge.onCloseRequested).toHaveBeenCalledTimes(1);
  });
});

describe('tray requests', () => {
  it('sets the status, reports it and completes the request', async () => {
    const session = await desktopSession();
    session.api.updateAgentStatus.mockResolvedValue(ok({ status: 'away', desktopStatus: 'away' }));
    session.bridge.reportStatus.mockClear();
    session.bridge.requestFromTray({ scope: scopeOf('s-1'), requestId: 7, status: 'away' });
    await settle();
    expect(session.bridge.reportStatus).toHaveBeenCalledWith('away', true, {
      scope: scopeOf('s-1'),
      mobilePushWithDesktop: false,
    });
    expect(session.bridge.completeTrayAction).toHaveBeenCalledWith({ scope: scopeOf('s-1'), requestId: 7 });
  });

  it('sets the mobile-notify flag from a request without a status', async () => {
    const session = await desktopSession();
    session.api.saveMobilePushWithDesktop.mockResolvedValue(ok({ mobilePushWithDesktop: true }));
    session.bridge.requestFromTray({ scope: scopeOf('s-1'), requestId: 8, mobilePushWithDesktop: true });
    await settle();
    expect(session.api.saveMobilePushWithDesktop).toHaveBeenCalledWith(true);
    expect(session.bridge.reportStatus).toHaveBeenLastCalledWith('busy', true, {
      scope: scopeOf('s-1'),
      mobilePushWithDesktop: true,
    });
    expect(session.bridge.completeTrayAction).toHaveBeenCalledWith({ scope: scopeOf('s-1'), requestId: 8 });
  });

  it('answers a failed change with "设置失败，请重试"', async () => {
    const session = await desktopSession();
    session.api.updateAgentStatus.mockRejectedValue(new Error('offline'));
    session.bridge.requestFromTray({ scope: scopeOf('s-1'), requestId: 9, status: 'away' });
    await settle();
    expect(session.bridge.completeTrayAction).toHaveBeenCalledWith(
      { scope: scopeOf('s-1'), requestId: 9 },
      '设置失败，请重试',
    );
  });

  it.each([
    ['of an older session', scopeOf('s-0')],
    ['of another agent', buildNotificationScope({ merchantId: 'm-1', agentId: 'a-2', sessionId: 's-1' })],
  ])('gives no answer to a request %s', async (_name, scope) => {
    const session = await desktopSession();
    session.bridge.requestFromTray({ scope, requestId: 10, status: 'away' });
    await settle();
    expect(session.api.updateAgentStatus).not.toHaveBeenCalled();
    expect(session.bridge.completeTrayAction).not.toHaveBeenCalled();
  });

  it('gives no answer when the sign-in ended while the change ran', async () => {
    const session = await desktopSession();
    const slow = deferred<ApiResult>();
    session.api.updateAgentStatus.mockReturnValue(slow.promise);
    session.bridge.requestFromTray({ scope: scopeOf('s-1'), requestId: 11, status: 'away' });
    await settle();
    session.state().logout();
    slow.resolve(ok({ status: 'away' }));
    await settle();
    expect(session.bridge.completeTrayAction).not.toHaveBeenCalled();
  });
});
