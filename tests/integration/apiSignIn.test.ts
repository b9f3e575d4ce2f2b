import { beforeEach, describe, expect, it } from 'vitest';
import { ApiClient } from '../../web/core/api/client';
import { saveSession } from '../../web/core/session/localSession';
import type { RequestRecord, Session } from '../../testserver/src/state';
import { useTestServer } from '../support/testServer';

const api = useTestServer();
const post = (path: string, body: unknown) => api.control(path, { method: 'POST', body: JSON.stringify(body) });
const PASSWORD = process.env.VELMORA_TESTSERVER_DEMO_PASSWORD ?? 'velmora-demo';

beforeEach(() => {
  void api.url; // points the API base URL at the suite's server
  window.location.hash = '#/login';
});

describe('password sign-in', () => {
  it('signs in with the client identity and no token', async () => {
    const result = await ApiClient.login('owner01', PASSWORD, true);
    expect(result.data).toMatchObject({
      accountType: 'agent',
      agentId: 'a-1001',
      merchantId: 'm-1001',
      token: expect.any(String),
      sessionId: expect.any(String),
      clientType: 'desktop',
      deviceId: localStorage.getItem('agent-desktop-device-id'),
      isOwner: true,
    });
    const [sent] = (await api.control('requests')) as RequestRecord[];
    expect(sent?.auth).toBeNull();
    expect(Object.keys(JSON.parse(sent?.body ?? '{}'))).toEqual([
      'account',
      'password',
      'rememberLogin',
      'clientGroup',
      'clientType',
      'deviceId',
    ]);
  });

  it('asks for a choice when one login has several accounts, then enters the chosen one', async () => {
    const first = await ApiClient.login('wanglei', PASSWORD, false);
    expect(first.data).toMatchObject({ requiresSelection: true });
    const choices = first.data?.choices ?? [];
    expect(choices.map((choice) => choice.agentId)).toEqual(['a-1005', 'a-1006']);
    expect(choices[1]).toMatchObject({
      serviceAvailable: false,
      merchantName: 'Velmora演示商户',
      loginAccount: 'wanglei',
    });
    const second = await ApiClient.login('wanglei', PASSWORD, false, choices[1]);
    expect(second.data).toMatchObject({ agentId: 'a-1006', serviceAvailable: false, token: expect.any(String) });
  });

  it('a wrong password is a plain failure that keeps the stored session', async () => {
    const session = (await post('sessions', { agentId: 'a-1002' })) as Session;
    saveSession(session.token, { id: 'a-1002', merchantId: 'm-1001', name: '周宁', device: 'desktop' });
    await expect(ApiClient.login('owner01', 'wrong', false)).rejects.toMatchObject({
      status: 401,
      code: 'INVALID_CREDENTIALS',
      message: '账号或密码错误',
    });
    expect(localStorage.getItem('agent-token')).toBe(session.token);
    expect(window.location.hash).toBe('#/login');
  });

  it.each([
    ['no password', { account: 'owner01' }, 'MISSING_FIELD'],
    ['a body that is no object', [], 'INVALID_BODY'],
  ])('refuses %s with a message and a code', async (_case, body, code) => {
    const response = await fetch(`${api.url}/api/ondaro/auth/login`, { method: 'POST', body: JSON.stringify(body) });
    expect(response.status).toBe(400);
    expect(await response.json()).toMatchObject({ ok: false, message: expect.any(String), code });
  });
});

describe('SMS sign-in', () => {
  it('answers the code as devCode while the switch allows it; the code signs in once', async () => {
    const sent = await ApiClient.sendLoginSms('13800000002');
    expect(sent.data).toMatchObject({ resendAfterSeconds: 60, devCode: expect.stringMatching(/^\d{6}$/) });
    const code = sent.data?.devCode ?? '';
    await expect(ApiClient.smsLogin('13800000002', code)).resolves.toMatchObject({ data: { agentId: 'a-1002' } });
    await expect(ApiClient.smsLogin('13800000002', code)).rejects.toMatchObject({
      status: 401,
      code: 'INVALID_SMS_CODE',
    });
  });

  it('without the switch the code only reaches the phone, and a shared phone asks for a choice', async () => {
    await post('sms', { devCode: false });
    const sent = await ApiClient.sendLoginSms('13800000005');
    expect(sent.data).not.toHaveProperty('devCode');
    const { code } = (await api.control('sms-codes/13800000005')) as { code: string };
    const first = await ApiClient.smsLogin('13800000005', code);
    expect(first.data).toMatchObject({ requiresSelection: true });
    const chosen = await ApiClient.smsLogin('13800000005', code, first.data?.choices?.[0]);
    expect(chosen.data).toMatchObject({ agentId: 'a-1005', token: expect.any(String) });
  });

  it.each([
    ['a malformed phone number', () => ApiClient.sendLoginSms('12345'), 400, 'INVALID_PHONE'],
    [
      'a second send within the wait',
      async () => {
        await ApiClient.sendLoginSms('13800000003');
        return ApiClient.sendLoginSms('13800000003');
      },
      429,
      'SMS_TOO_FREQUENT',
    ],
  ])('refuses %s', async (_case, call, status, code) => {
    await expect(call()).rejects.toMatchObject({ status, code });
  });
});

describe('back-office ticket', () => {
  it('exchanges a ticket once', async () => {
    const { loginTicket } = (await post('login-tickets', { agentId: 'a-1003' })) as { loginTicket: string };
    expect(loginTicket).toMatch(/^[A-Za-z0-9_-]{43}$/);
    await expect(ApiClient.exchangeSsoTicket(loginTicket)).resolves.toMatchObject({ data: { agentId: 'a-1003' } });
    await expect(ApiClient.exchangeSsoTicket(loginTicket)).rejects.toMatchObject({
      status: 401,
      code: 'INVALID_LOGIN_TICKET',
    });
  });

  it('the owner gets a ticket for the back office', async () => {
    const { data } = await ApiClient.login('owner01', PASSWORD, false);
    saveSession(String(data?.token), { id: 'a-1001', merchantId: 'm-1001', name: '林晓', device: 'desktop' });
    const ticket = await ApiClient.createMerchantAdminLoginTicket();
    expect(ticket.data?.loginTicket).toMatch(/^[A-Za-z0-9_-]{43}$/);
  });
});

describe('identity check', () => {
  async function signIn(): Promise<void> {
    const session = (await post('sessions', { agentId: 'a-1001' })) as Session;
    saveSession(session.token, { id: 'a-1001', merchantId: 'm-1001', name: '林晓', device: 'desktop' });
  }

  it('reads the identity', async () => {
    await signIn();
    await expect(ApiClient.getCurrentAgentIdentity()).resolves.toMatchObject({
      data: { id: 'a-1001', agentId: 'a-1001', merchantId: 'm-1001', merchantName: 'Velmora演示商户', isOwner: true },
    });
  });

  it('falls back to the mobile path on a 404, whose merchant is nested', async () => {
    await signIn();
    await post('overrides', { path: '/api/ondaro/auth/me', status: 404 });
    const result = await ApiClient.getCurrentAgentIdentity();
    expect(result.data).toMatchObject({
      id: 'a-1001',
      agentId: 'a-1001',
      merchantId: 'm-1001',
      account: 'owner01',
      companyName: '维尔莫拉科技（演示）',
    });
    const paths = ((await api.control('requests')) as RequestRecord[]).map((request) => request.path);
    expect(paths).toEqual(['/api/ondaro/auth/me', '/api/agentMobile/auth/me']);
  });
});
