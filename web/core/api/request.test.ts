import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { OndaroApiError } from './apiError';
import { getApiBaseUrl } from './apiBase';
import { resolveAssetUrl } from './assetUrl';
import { buildRequestHeaders, buildRequestUrl, request } from './request';
import { registerRequestCache } from './requestCaches';
import { clearSessionForToken, readAgentProfile, saveSession } from '../session/localSession';
import type { AgentProfile } from './agentProfile';

const profile = (extra: Partial<AgentProfile> = {}): AgentProfile => ({
  id: 'a-1',
  merchantId: 'm-1',
  name: '林晓',
  device: 'desktop',
  ...extra,
});

beforeEach(() => {
  vi.stubEnv('VITE_ONDARO_API_BASE_URL', 'https://api.example.cn/base/');
  localStorage.clear();
  window.location.hash = '';
});

afterEach(() => {
  vi.unstubAllEnvs();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('API base URL', () => {
  it.each([
    [{ VITE_ONDARO_API_BASE_URL: 'https://own.cn/', VITE_API_BASE_URL: 'https://generic.cn' }, 'https://own.cn'],
    [{ VITE_ONDARO_API_BASE_URL: '', VITE_API_BASE_URL: 'https://generic.cn/api/' }, 'https://generic.cn/api'],
    [
      { VITE_ONDARO_API_BASE_URL: '', VITE_API_BASE_URL: '', VITE_ONDARO_PRODUCTION_API_BASE_URL: 'https://prod.cn' },
      'https://prod.cn',
    ],
  ])('takes the settings in order: %o', (env, expected) => {
    for (const [name, value] of Object.entries(env)) vi.stubEnv(name, value);
    expect(getApiBaseUrl()).toBe(expected);
  });
});

describe('request URL and headers', () => {
  it.each([
    ['/api/ondaro/x', {}, 'https://api.example.cn/api/ondaro/x'],
    [
      '/api/ondaro/x',
      { a: undefined, b: '', c: null, d: 0, e: false },
      'https://api.example.cn/api/ondaro/x?c=null&d=0&e=false',
    ],
    ['/api/ondaro/x?page=1&k=v', { page: 2 }, 'https://api.example.cn/api/ondaro/x?page=2&k=v'],
  ])('%s with %o', (path, params, expected) => {
    expect(buildRequestUrl(path, params).toString()).toBe(expected);
  });

  it.each([
    ['a JSON body', '{}', undefined, 'application/json'],
    ['no body', undefined, undefined, null],
    ['a multipart body', new FormData(), undefined, null],
    ["the caller's own type", 'x', { 'Content-Type': 'text/plain' }, 'text/plain'],
  ])('content type with %s', (_case, body, init, expected) => {
    expect(buildRequestHeaders(init, body, '').get('Content-Type')).toBe(expected);
  });

  it('adds the bearer token only when there is one', () => {
    expect(buildRequestHeaders(undefined, undefined, 'tok').get('Authorization')).toBe('Bearer tok');
    expect(buildRequestHeaders(undefined, undefined, '').has('Authorization')).toBe(false);
  });
});

describe('request failures', () => {
  const reply = (status: number, body: string) => vi.fn(async () => new Response(body, { status }));

  it.each([
    ['a non-JSON success', 200, '<html>', { ok: true, message: '操作成功' }],
    ['an envelope with data', 200, '{"ok":true,"message":"好","data":[1]}', { ok: true, message: '好', data: [1] }],
  ])('%s resolves', async (_case, status, body, expected) => {
    vi.stubGlobal('fetch', reply(status, body));
    await expect(request('/api/ondaro/x')).resolves.toEqual(expected);
  });

  it.each([
    ['a non-JSON failure', 502, 'Bad gateway', '请求失败：502', 502, ''],
    ['ok false on 200', 200, '{"ok":false,"code":7}', '请求失败：200', 200, '7'],
    ['a server message', 400, '{"ok":false,"message":"手机号格式不正确","code":"BAD"}', '手机号格式不正确', 400, 'BAD'],
  ])('%s fails with the envelope or the status', async (_case, status, body, message, errorStatus, code) => {
    vi.stubGlobal('fetch', reply(status, body));
    const error = await request('/api/ondaro/x').catch((caught: unknown) => caught);
    expect(error).toBeInstanceOf(OndaroApiError);
    expect(error).toMatchObject({ name: 'OndaroApiError', message, status: errorStatus, code });
  });

  it('times out after max(1, timeoutMs) with the 408 error', async () => {
    vi.stubGlobal(
      'fetch',
      vi.fn(
        (_url: URL, init: RequestInit) =>
          new Promise((_resolve, reject) => init.signal?.addEventListener('abort', () => reject(new Error('aborted')))),
      ),
    );
    const error = await request('/api/ondaro/x', { timeoutMs: 0 }).catch((caught: unknown) => caught);
    expect(error).toMatchObject({ status: 408, code: 'REQUEST_TIMEOUT', message: '请求超时，请检查网络后重试' });
  });

  it("passes the caller's abort on unchanged", async () => {
    vi.stubGlobal(
      'fetch',
      vi.fn(
        (_url: URL, init: RequestInit) =>
          new Promise((_resolve, reject) => init.signal?.addEventListener('abort', () => reject(init.signal?.reason))),
      ),
    );
    const controller = new AbortController();
    const pending = request('/api/ondaro/x', { signal: controller.signal });
    controller.abort();
    await expect(pending).rejects.toMatchObject({ name: 'AbortError' });
  });

  it('a 401 of a sign-in call is a plain failure and keeps the session', async () => {
    saveSession('tok', profile());
    vi.stubGlobal('fetch', reply(401, '{"ok":false,"message":"密码错误"}'));
    await expect(request('/api/ondaro/auth/login', { method: 'POST', body: '{}' })).rejects.toMatchObject({
      message: '密码错误',
      status: 401,
      code: '',
    });
    expect(localStorage.getItem('agent-token')).toBe('tok');
  });
});

describe('session storage', () => {
  it('clears caches on every change of sign-in', () => {
    const clear = vi.fn();
    const unregister = registerRequestCache(clear);
    saveSession('tok', profile());
    expect(clearSessionForToken('other')).toBe(false);
    expect(clearSessionForToken('tok')).toBe(true);
    expect(clear).toHaveBeenCalledTimes(2);
    unregister();
  });

  it.each([
    ['not JSON', '{', null],
    ['a mobile profile', JSON.stringify(profile({ device: 'mobile' })), 'mobile'],
    ['any other device', JSON.stringify({ ...profile(), device: 'tv' }), 'desktop'],
  ])('reads a stored profile that is %s', (_case, stored, device) => {
    localStorage.setItem('agent-profile', stored);
    expect(readAgentProfile()?.device ?? null).toBe(device);
  });
});

describe('resolveAssetUrl', () => {
  const avatar = 'https://cdn.cn/uploads/system/default-avatars/avatar-007.webp';
  it.each([
    ['', undefined],
    ['  ', undefined],
    ['uploads/a.png', 'https://api.example.cn/base/uploads/a.png'],
    ['/uploads/a.png', 'https://api.example.cn/uploads/a.png'],
    ['data:image/png;base64,AA', 'data:image/png;base64,AA'],
    ['blob:https://x/1', 'blob:https://x/1'],
    [avatar, `${avatar}?avatarVersion=20260630-crop20`],
    [`${avatar}?s=1`, `${avatar}?s=1&avatarVersion=20260630-crop20`],
    [`${avatar}#x`, `${avatar}#x?avatarVersion=20260630-crop20`],
    [`${avatar}?avatarVersion=1`, `${avatar}?avatarVersion=1`],
    [`${avatar}x`, `${avatar}x`],
    [
      '/uploads/system/default-avatars/avatar-001.webp',
      'https://api.example.cn/uploads/system/default-avatars/avatar-001.webp?avatarVersion=20260630-crop20',
    ],
  ])('%s', (input, expected) => {
    expect(resolveAssetUrl(input)).toBe(expected);
  });
});

describe('OndaroApiError', () => {
  it('carries the command flags only when they are set', () => {
    const error = new OndaroApiError('x', 0);
    expect('resultUnknown' in error || 'messageNotSubmitted' in error).toBe(false);
    expect(error).toMatchObject({ name: 'OndaroApiError', code: '', status: 0 });
  });
});
