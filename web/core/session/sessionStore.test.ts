import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { OndaroApiError } from '../api/apiError';
import { recordAuthExpiryNotice } from '../api/authExpiry';
import { request } from '../api/request';
import { getAuthToken, readAgentProfile, saveSession } from './localSession';
import { buildNotificationScope } from '../notificationScope';
import { defaultAgentAvatar } from './agentAvatar';
import { UNSENT_WORK_KEY, unsentWork } from './unsentWork';
import { AgentLoginChoiceRequired } from './loginProfile';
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

const API = 'https://api.example.cn';
const loginAnswer = (extra: Record<string, unknown> = {}) =>
  ok({
    token: 'tok-new',
    accountType: 'agent',
    agentId: 'a-2',
    merchantId: 'm-1',
    sessionId: 's-2',
    name: '周宁',
    ...extra,
  });

beforeEach(() => {
  vi.stubEnv('VITE_ONDARO_API_BASE_URL', API);
  localStorage.clear();
  localStorage.setItem('agent-desktop-device-id', 'desktop-here');
  window.location.hash = '#/workbench';
});

afterEach(() => {
  disposeStores();
  vi.unstubAllEnvs();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('sign-in', () => {
  it.each([
    [
      'password',
      'login',
      (s: ReturnType<typeof sessionHarness>) => s.state().login('typed', 'pw', true, null),
      ['typed', 'pw', true, null],
    ],
    [
      'SMS code',
      'smsLogin',
      (s: ReturnType<typeof sessionHarness>) => s.state().loginWithSms('13800000001', '123456'),
      ['13800000001', '123456', undefined],
    ],
    [
      'back-office ticket',
      'exchangeSsoTicket',
      (s: ReturnType<typeof sessionHarness>) => s.state().loginWithSsoTicket(' t '),
      [' t '],
    ],
  ] as const)('by %s stores the session, signs in and connects', async (_name, operation, signIn, args) => {
    const session = sessionHarness();
    session.api[operation].mockResolvedValue(loginAnswer());
    const profile = await signIn(session);
    expect(session.api[operation]).toHaveBeenCalledWith(...args);
    expect(getAuthToken()).toBe('tok-new');
    expect(readAgentProfile()).toEqual(profile);
    expect(session.state()).toMatchObject({ token: 'tok-new', agent: profile, isLogged: true });
    expect(session.socket.connect).toHaveBeenCalled();
  });

  it.each([
    ['empty password', (s: ReturnType<typeof sessionHarness>) => s.state().login('lin', '', false), '请输入账号和密码'],
    ['blank account', (s: ReturnType<typeof sessionHarness>) => s.state().login('  ', 'pw', false), '请输入账号和密码'],
    [
      'no SMS code',
      (s: ReturnType<typeof sessionHarness>) => s.state().loginWithSms('138', ''),
      '请输入手机号和验证码',
    ],
    [
      'blank ticket',
      (s: ReturnType<typeof sessionHarness>) => s.state().loginWithSsoTicket('  '),
      '客服端登录凭证无效，请重新进入',
    ],
  ])('refuses %s without a request', async (_name, signIn, message) => {
    const session = sessionHarness();
    await expect(signIn(session)).rejects.toThrow(message);
    expect(session.api.login).not.toHaveBeenCalled();
    expect(session.api.smsLogin).not.toHaveBeenCalled();
    expect(session.api.exchangeSsoTicket).not.toHaveBeenCalled();
  });

  it('asks for an account choice and keeps the stored session untouched', async () => {
    const stored = storeSession('tok-old');
    const session = sessionHarness();
    const choices = [{ agentId: 'a-5' }, { agentId: 'a-6' }];
    session.api.login.mockResolvedValue({
      ok: true,
      message: '请选择',
      data: { requiresSelection: true, token: 'x', choices },
    });
    const failure = await session
      .state()
      .login('wanglei', 'pw', false)
      .catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(AgentLoginChoiceRequired);
    expect((failure as AgentLoginChoiceRequired).choices).toEqual(choices);
    expect([getAuthToken(), readAgentProfile()]).toEqual(['tok-old', stored]);
  });

  it('passes the request error on unchanged and stores nothing', async () => {
    const session = sessionHarness();
    const error = new OndaroApiError('账号或密码错误', 401, 'INVALID_CREDENTIALS');
    session.api.login.mockRejectedValue(error);
    await expect(session.state().login('lin', 'bad', false)).rejects.toBe(error);
    expect(getAuthToken()).toBe('');
  });

  it('opens no socket for an account that is not available', async () => {
    const session = sessionHarness();
    session.api.login.mockResolvedValue(loginAnswer({ serviceAvailable: false }));
    const profile = await session.state().login('lin', 'pw', false);
    expect(profile).toMatchObject({ status: 'offline', realtimeDisabled: true });
    // The connection reaction asks, and the socket refuses by itself for a disabled profile.
    expect(session.socket.connect.mock.calls.length).toBeLessThanOrEqual(1);
  });
});

describe('stored session', () => {
  it('signs the agent in at load without asking the server', () => {
    const stored = storeSession();
    const session = sessionHarness();
    expect(session.state()).toMatchObject({ token: 'tok-1', agent: stored, isLogged: true });
    expect(session.api.login).not.toHaveBeenCalled();
    expect(session.socket.connect).toHaveBeenCalled();
  });

  it('counts a token without a readable profile as signed out and leaves storage alone', () => {
    localStorage.setItem('agent-token', 'tok-1');
    localStorage.setItem('agent-profile', '{broken');
    const session = sessionHarness();
    expect(session.state()).toMatchObject({ token: 'tok-1', agent: null, isLogged: false });
    expect(localStorage.getItem('agent-token')).toBe('tok-1');
  });

  it('repairs a missing avatar with the default one and stores it', () => {
    storeSession('tok-1', { avatar: undefined });
    const session = sessionHarness();
    const expected = defaultAgentAvatar(agentProfile());
    expect(session.state().agent?.avatar).toBe(expected);
    expect(readAgentProfile()?.avatar).toBe(expected);
  });

  it('updates the profile, making its avatar absolute', () => {
    storeSession();
    const session = sessionHarness();
    session.state().updateProfile({ name: '林晓晓', avatar: '/uploads/new.png', nickname: 'x' });
    expect(readAgentProfile()).toMatchObject({ name: '林晓晓', avatar: `${API}/uploads/new.png`, nickname: 'x' });
    expect(session.state().agent?.name).toBe('林晓晓');
  });
});

describe('sign-out', () => {
  it('discards the toast open, disconnects while the token is still stored, then clears everything', async () => {
    storeSession();
    const session = sessionHarness();
    const storedAtDisconnect: string[] = [];
    session.socket.disconnect.mockImplementation(() => storedAtDisconnect.push(getAuthToken()));
    session.state().logout();
    expect(session.socket.reasons()).toEqual(['logout']);
    expect(storedAtDisconnect).toEqual(['tok-1']);
    expect([getAuthToken(), readAgentProfile()]).toEqual(['', null]);
    expect(session.state()).toMatchObject({ token: null, agent: null, isLogged: false });
    await settle();
    const scope = buildNotificationScope({ merchantId: 'm-1', agentId: 'a-1', sessionId: 's-1' });
    expect(session.bridge.discardPendingNotificationOpen).toHaveBeenCalledWith(scope);
  });

  it('drops a slow presence answer of the old session that arrives after the sign-out', async () => {
    storeSession();
    const reply = deferred<unknown>();
    const api = fakeApi();
    api.getWorkbenchBootstrap.mockReturnValue(reply.promise);
    const session = sessionHarness({ api });
    session.state().logout();
    reply.resolve(ok({ presence: [{ id: 'a-1', status: 'busy', name: '新名字' }] }));
    await settle();
    expect(readAgentProfile()).toBeNull();
  });

  it('leaves a session that another window stored meanwhile when switching by ticket', () => {
    storeSession('tok-1');
    const session = sessionHarness();
    saveSession('tok-other', agentProfile({ id: 'a-9' }));
    session.state().prepareSsoSwitch();
    expect(session.socket.reasons()).toEqual(['sso_switch']);
    expect(getAuthToken()).toBe('tok-other');
    expect(session.state().isLogged).toBe(false);
  });

  it('clears its own session when switching by ticket', () => {
    storeSession('tok-1');
    const session = sessionHarness();
    session.state().prepareSsoSwitch();
    expect(getAuthToken()).toBe('');
  });
});

describe('unsent work', () => {
  const storageEvent = (key: string | null) => window.dispatchEvent(new StorageEvent('storage', { key }));
  it.each([
    ['a sign-out', (session: ReturnType<typeof sessionHarness>) => session.state().logout()],
    [
      'another agent signing in elsewhere',
      () => {
        storeSession('tok-2', { id: 'a-2', sessionId: 's-9' });
        storageEvent('agent-profile');
      },
    ],
  ])('is forgotten at %s', (_case, end) => {
    storeSession('tok-1');
    const session = sessionHarness();
    unsentWork.keepDraft('c-1', { entries: [{ kind: 'text', text: '稍等' }] });
    expect(Object.keys(unsentWork.drafts())).toEqual(['c-1']);
    // A profile change of the same sign-in keeps it.
    session.state().updateProfile({ name: agentProfile().name + '二' });
    expect(Object.keys(unsentWork.drafts())).toEqual(['c-1']);
    end(session);
    expect(localStorage.getItem(UNSENT_WORK_KEY)).toBeNull();
  });
});

describe('other windows', () => {
  const storageEvent = (key: string | null) => window.dispatchEvent(new StorageEvent('storage', { key }));

  it('follows a sign-out with "logout_sync"', () => {
    storeSession();
    const session = sessionHarness();
    localStorage.clear();
    storageEvent(null);
    expect(session.socket.reasons()).toEqual(['logout_sync']);
    expect(session.state()).toMatchObject({ token: null, agent: null, isLogged: false });
  });

  it('switches to another agent with "identity_changed" and connects as that agent', () => {
    storeSession();
    const session = sessionHarness();
    session.socket.connect.mockClear();
    const other = storeSession('tok-2', { id: 'a-2', sessionId: 's-9' });
    storageEvent('agent-profile');
    expect(session.socket.reasons()).toEqual(['identity_changed']);
    expect(session.state()).toMatchObject({ token: 'tok-2', agent: other });
    expect(session.socket.connect).toHaveBeenCalled();
  });

  it('waits for the profile that follows a new token, never pairing it with the old agent', () => {
    vi.useFakeTimers();
    storeSession();
    const session = sessionHarness();
    localStorage.setItem('agent-token', 'tok-2');
    storageEvent('agent-token');
    expect(session.socket.disconnect).not.toHaveBeenCalled();
    expect(session.state().token).toBe('tok-1');
    const other = agentProfile({ id: 'a-2', sessionId: 's-9' });
    localStorage.setItem('agent-profile', JSON.stringify(other));
    storageEvent('agent-profile');
    vi.advanceTimersByTime(100);
    expect(session.socket.reasons()).toEqual(['identity_changed']);
    expect(session.state()).toMatchObject({ token: 'tok-2', agent: other });
  });

  it('takes a new token whose profile was written unchanged once the wait is over', () => {
    vi.useFakeTimers();
    storeSession();
    const session = sessionHarness();
    localStorage.setItem('agent-token', 'tok-2');
    storageEvent('agent-token');
    vi.advanceTimersByTime(99);
    expect(session.state().token).toBe('tok-1');
    vi.advanceTimersByTime(1);
    expect(session.socket.reasons()).toEqual(['identity_changed']);
    expect(session.state()).toMatchObject({ token: 'tok-2', agent: { id: 'a-1' } });
  });

  it.each([
    ['the same identity saved again', 'agent-profile'],
    ['a key of something else', 'ondaro:auth-expired-notice'],
  ])('ignores %s', (_name, key) => {
    storeSession();
    const session = sessionHarness();
    storeSession('tok-1', { name: '另一个名字' });
    storageEvent(key);
    expect(session.socket.disconnect).not.toHaveBeenCalled();
    expect(session.state().agent?.name).toBe('林晓');
  });
});

describe('forced sign-out', () => {
  it('ends the session when a request of the current token gets 401', async () => {
    storeSession();
    const session = sessionHarness();
    vi.stubGlobal(
      'fetch',
      vi.fn(() => Promise.resolve(new Response(JSON.stringify({ ok: false, message: '登录已失效' }), { status: 401 }))),
    );
    await expect(request('/api/ondaro/agents')).rejects.toMatchObject({ status: 401 });
    expect(session.state()).toMatchObject({ token: null, agent: null, isLogged: false });
    expect(session.socket.reasons()).toEqual(['auth_expired']);
    expect(window.location.hash).toBe('#/login');
    expect(session.showSignedOutModal).toHaveBeenCalledWith('登录已失效');
  });

  const kick = (extra: Record<string, unknown> = {}) => ({
    clientGroup: 'desktop',
    sessionId: 's-other',
    message: '账号已被管理员强制下线，请重新登录',
    ...extra,
  });

  it('signs out on a kick with one notice, and to the login route', () => {
    storeSession();
    const session = sessionHarness();
    session.socket.emit('auth.kicked', kick());
    expect(session.socket.reasons()).toEqual(['auth_kicked']);
    expect(getAuthToken()).toBe('');
    expect(session.state().isLogged).toBe(false);
    expect(window.location.hash).toBe('#/login');
    expect(session.showSignedOutModal).toHaveBeenCalledWith('账号已被管理员强制下线，请重新登录');
  });

  it.each([
    ['of the mobile client group', kick({ clientGroup: 'mobile' })],
    ['of another group spelt in snake case', kick({ clientGroup: undefined, client_group: ' web ' })],
    ['naming this very session', kick({ sessionId: undefined, session_id: 's-1' })],
  ])('ignores a kick %s', (_name, event) => {
    storeSession();
    const session = sessionHarness();
    session.socket.emit('auth.kicked', event);
    expect(session.socket.disconnect).not.toHaveBeenCalled();
    expect(session.state().isLogged).toBe(true);
  });

  it('shows nothing for a kick already shown, also by another window', () => {
    storeSession();
    const session = sessionHarness();
    recordAuthExpiryNotice('账号已在其他设备登录，当前设备已下线', 'tok-1', () => {});
    session.socket.emit('auth.kicked', { clientGroup: '', message: '' });
    expect(session.socket.reasons()).toEqual(['auth_kicked']);
    expect(session.showSignedOutModal).not.toHaveBeenCalled();
  });

  it('keeps a session stored by another window when kicked', () => {
    storeSession();
    const session = sessionHarness();
    saveSession('tok-other', agentProfile({ id: 'a-9' }));
    session.socket.emit('auth.kicked', kick());
    expect(getAuthToken()).toBe('tok-other');
  });
});
