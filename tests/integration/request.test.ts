import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { REQUEST_TIMEOUT_MESSAGE } from '../../web/core/api/apiError';
import { request } from '../../web/core/api/request';
import { saveSession } from '../../web/core/session/localSession';
import { sendDisconnectBeacon } from '../../web/core/api/disconnectBeacon';
import { AUTH_EXPIRED_EVENT } from '../../web/core/api/authExpiry';
import type { RequestRecord, Session } from '../../testserver/src/state';
import { useTestServer } from '../support/testServer';

const api = useTestServer();

async function signIn(agentId = 'a-1001'): Promise<Session> {
  const session = (await api.control('sessions', { method: 'POST', body: JSON.stringify({ agentId }) })) as Session;
  saveSession(session.token, { id: agentId, merchantId: 'm-1001', name: '林晓', device: 'desktop' });
  return session;
}

const lastRequest = async () => ((await api.control('requests')) as RequestRecord[]).at(-1);

beforeEach(() => {
  void api.url; // points the API base URL at the suite's server
  window.location.hash = '#/workbench';
});

describe('request against the test server', () => {
  it('sends the bearer token of the stored session and reads the envelope', async () => {
    await signIn();
    const result = await request<{ id: string }>('/api/ondaro/auth/me', { params: { probe: 0, skip: undefined } });
    expect(result).toMatchObject({ ok: true, message: '操作成功', data: { id: 'a-1001' } });
    expect(await lastRequest()).toMatchObject({ query: { probe: '0' }, auth: { scheme: 'Bearer', agentId: 'a-1001' } });
  });

  it('sign-in calls carry no token', async () => {
    await signIn();
    await request('/api/ondaro/auth/login', { method: 'POST', body: '{}' }).catch(() => undefined);
    expect(await lastRequest()).toMatchObject({
      path: '/api/ondaro/auth/login',
      auth: null,
      contentType: 'application/json',
    });
  });

  it('a 401 ends the sign-in once: storage cleared, one event, hash at the login', async () => {
    const { token } = await signIn();
    await api.control('overrides', {
      method: 'POST',
      body: JSON.stringify({ path: '/api/ondaro/auth/me', status: 401 }),
    });
    const expired = vi.fn();
    window.addEventListener(AUTH_EXPIRED_EVENT, expired);
    // Both expectations hold their promise from the start: either answer may come first.
    await Promise.all([
      expect(request('/api/ondaro/auth/me')).rejects.toMatchObject({ status: 401, code: 'HTTP_401' }),
      expect(request('/api/ondaro/auth/me')).rejects.toMatchObject({ status: 401 }),
    ]);
    window.removeEventListener(AUTH_EXPIRED_EVENT, expired);
    expect(expired).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem('agent-token')).toBeNull();
    expect(window.location.hash).toBe('#/login');
    expect(localStorage.getItem('ondaro:auth-expired-notice')).not.toContain(token.slice(-8));
  });

  it('a 401 for a token that is no longer stored changes nothing', async () => {
    const old = await signIn();
    // The 401 comes late enough that the second sign-in is stored first, also on a loaded machine.
    await api.control('overrides', {
      method: 'POST',
      body: JSON.stringify({ path: '/api/ondaro/auth/me', status: 401, delayMs: 1500 }),
    });
    const rejected = expect(request('/api/ondaro/auth/me')).rejects.toMatchObject({ status: 401 });
    await new Promise((done) => setTimeout(done, 20));
    const current = await signIn('a-1002');
    await rejected;
    expect(localStorage.getItem('agent-token')).toBe(current.token);
    expect(current.token).not.toBe(old.token);
    expect(window.location.hash).toBe('#/workbench');
  });

  it.each([
    [
      'ok false with a code',
      { envelope: { ok: false, message: '会话已关闭', code: 'CLOSED' } },
      '会话已关闭',
      200,
      'CLOSED',
    ],
    ['a non-JSON failure', { status: 503, rawBody: '<html>down</html>' }, '请求失败：503', 503, ''],
  ])('%s', async (_case, override, message, status, code) => {
    await signIn();
    await api.control('overrides', {
      method: 'POST',
      body: JSON.stringify({ path: '/api/ondaro/auth/me', ...override }),
    });
    await expect(request('/api/ondaro/auth/me')).rejects.toMatchObject({ message, status, code });
  });

  it('a delayed reply times out with the 408 error', async () => {
    await signIn();
    await api.control('overrides', {
      method: 'POST',
      body: JSON.stringify({ path: '/api/ondaro/auth/me', delayMs: 300 }),
    });
    await expect(request('/api/ondaro/auth/me', { timeoutMs: 50 })).rejects.toMatchObject({
      status: 408,
      code: 'REQUEST_TIMEOUT',
    });
  });
});

describe('a reply whose body stalls after its headers', () => {
  let stalling: Server;

  beforeAll(async () => {
    stalling = createServer((_request, response) => {
      response.writeHead(200, { 'Content-Type': 'application/json' });
      response.write('{"ok":true,"data":{"id":');
    });
    await new Promise<void>((listening) => stalling.listen(0, '127.0.0.1', listening));
  });

  afterAll(async () => {
    stalling.closeAllConnections();
    await new Promise((closed) => stalling.close(closed));
  });

  /** Points the client at the stalling server; resolves once the reply's headers are in. */
  function headersArrive(): Promise<void> {
    vi.stubEnv('VITE_ONDARO_API_BASE_URL', `http://127.0.0.1:${(stalling.address() as AddressInfo).port}`);
    const platformFetch = globalThis.fetch;
    return new Promise((arrived) => {
      vi.stubGlobal('fetch', async (...args: Parameters<typeof fetch>) => {
        const response = await platformFetch(...args);
        arrived();
        return response;
      });
    });
  }

  it.each([
    {
      name: 'the time-out gives the 408 error',
      options: { timeoutMs: 500 },
      abort: false,
      expected: { name: 'OndaroApiError', status: 408, code: 'REQUEST_TIMEOUT', message: REQUEST_TIMEOUT_MESSAGE },
    },
    {
      name: "a caller's abort gives the platform's abort error",
      options: {},
      abort: true,
      expected: { name: 'AbortError' },
    },
  ])('$name', async ({ options, abort, expected }) => {
    const arrived = headersArrive();
    const caller = new AbortController();
    let headersIn = false;
    void arrived.then(() => {
      headersIn = true;
      if (abort) caller.abort();
    });
    const failure = await request('/api/ondaro/auth/me', { ...options, signal: caller.signal }).catch(
      (error: unknown) => error,
    );
    vi.unstubAllGlobals();
    expect(headersIn).toBe(true);
    expect(failure).toMatchObject(expected);
  });
});

describe('sign-out beacon', () => {
  it('sends the token in a text/plain body only', async () => {
    await signIn();
    Object.defineProperty(navigator, 'sendBeacon', { value: undefined, configurable: true });
    expect(sendDisconnectBeacon('logout')).toBe(true);
    await vi.waitFor(async () => expect(await api.control('disconnects')).toHaveLength(1));
    const beacon = ((await api.control('requests')) as RequestRecord[]).find(
      (r) => r.path === '/api/ondaro/auth/disconnect',
    );
    expect(beacon).toMatchObject({ auth: null, contentType: 'text/plain;charset=UTF-8' });
    expect(JSON.parse(beacon!.body)).toMatchObject({
      token: '[redacted]',
      agentId: 'a-1001',
      reason: 'logout',
      clientType: 'desktop',
      device: 'desktop',
    });
  });

  it('sends nothing without a stored sign-in', () => {
    expect(sendDisconnectBeacon('logout')).toBe(false);
  });
});
