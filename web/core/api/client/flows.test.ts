import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { saveSession } from '../../session/localSession';
import { ApiClient } from './index';

type Answer = { status?: number; body: unknown } | ((url: URL) => { status?: number; body: unknown });

/** A fetch that answers scripted replies in order and records the URLs asked. */
function scriptFetch(...answers: Answer[]) {
  const urls: URL[] = [];
  const bodies: unknown[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: URL, init: RequestInit = {}) => {
      urls.push(new URL(url));
      bodies.push(typeof init.body === 'string' ? JSON.parse(init.body) : init.body);
      const next = answers.shift();
      if (!next) throw new Error(`unexpected request ${url}`);
      const { status = 200, body } = typeof next === 'function' ? next(new URL(url)) : next;
      return new Response(JSON.stringify(body), { status });
    }),
  );
  return { urls, bodies };
}

const page = (items: unknown[], extra: Record<string, unknown> = {}) => ({
  body: { ok: true, data: { items, ...extra } },
});

beforeEach(() => {
  vi.stubEnv('VITE_ONDARO_API_BASE_URL', 'https://api.example.cn');
  localStorage.clear();
  saveSession('tok', { id: 'a-1', merchantId: 'm-1', name: '林晓', device: 'desktop' });
});

afterEach(() => {
  vi.unstubAllEnvs();
  vi.unstubAllGlobals();
});

describe('refreshVisitors', () => {
  it('joins the pages by id, keeps the first observedAt and has no message', async () => {
    const { urls } = scriptFetch(
      page([{ id: 'v1', n: 1 }, { id: 'v2' }], { nextCursor: 'c1' }),
      page([{ id: 'v1', n: 2 }, { id: '' }, { name: 'no id' }], { nextCursor: 'c2', observedAt: 'T2' }),
      page([{ id: 'v3' }], { observedAt: 'T3' }),
    );
    const snapshot = await ApiClient.refreshVisitors();
    expect(snapshot).toEqual({ ok: true, observedAt: 'T2', data: [{ id: 'v1', n: 2 }, { id: 'v2' }, { id: 'v3' }] });
    expect(urls.map((url) => url.search)).toEqual(['', '?after=c1', '?after=c2']);
    expect(urls[0]?.pathname).toBe('/api/ondaro/visitors/online');
  });

  it.each([
    ['a repeated cursor', [page([], { nextCursor: 'c1' }), page([], { nextCursor: 'c1' })], '在线访客分页未能继续'],
    ['a page without items', [{ body: { ok: true, data: { rows: [] } } }], '在线访客数据格式异常'],
    ['a page without data', [{ body: { ok: true } }], '在线访客数据格式异常'],
  ])('fails on %s', async (_case, answers, message) => {
    scriptFetch(...answers);
    await expect(ApiClient.refreshVisitors()).rejects.toThrow(message);
  });

  it('fails when another agent signs in between two pages', async () => {
    scriptFetch(() => {
      saveSession('other', { id: 'a-2', merchantId: 'm-1', name: '周宁', device: 'desktop' });
      return page([{ id: 'v1' }], { nextCursor: 'c1' });
    }, page([]));
    await expect(ApiClient.refreshVisitors()).rejects.toThrow('登录身份已变化');
  });

  it("fails at once with the caller's abort reason", async () => {
    scriptFetch();
    const controller = new AbortController();
    controller.abort(new Error('stop'));
    await expect(ApiClient.refreshVisitors({ signal: controller.signal })).rejects.toThrow('stop');
  });
});

describe('identity check', () => {
  it('asks the mobile path when the first one answers 404', async () => {
    const { urls } = scriptFetch(
      { status: 404, body: { ok: false, message: '接口不存在' } },
      { body: { ok: true, message: '好', data: { agentId: 'a1', merchant: { id: 'm1' } } } },
    );
    const result = await ApiClient.getCurrentAgentIdentity();
    expect(urls.map((url) => url.pathname)).toEqual(['/api/ondaro/auth/me', '/api/agentMobile/auth/me']);
    expect(result).toMatchObject({ ok: true, message: '好', data: { id: 'a1', merchantId: 'm1' } });
  });

  it('passes any other failure on', async () => {
    const { urls } = scriptFetch({ status: 500, body: { ok: false, message: '坏了' } });
    await expect(ApiClient.getCurrentAgentIdentity()).rejects.toMatchObject({ status: 500, message: '坏了' });
    expect(urls).toHaveLength(1);
  });
});

describe('readers of single answers', () => {
  it('the badges fall back to the bootstrap badges with its message', async () => {
    scriptFetch({ body: { ok: true, message: 'm', data: { stats: {}, badges: { conversationUnreadCount: 2 } } } });
    await expect(ApiClient.getWorkbenchBadges()).resolves.toEqual({
      ok: true,
      message: 'm',
      data: { conversationUnreadCount: 2 },
    });
  });

  it('the visitor profile is always ok with the reply message', async () => {
    scriptFetch({ body: { ok: true, message: '详情', data: { visitor: { id: 'v1', name: '访客1' } } } });
    await expect(ApiClient.getVisitorProfile('v1')).resolves.toMatchObject({
      ok: true,
      message: '详情',
      data: { id: 'v1', detailItems: [{ label: '访客', value: '访客1' }] },
    });
  });

  it.each([
    ['detail', '客户详情已加载'],
    ['email', '客户联系方式已加载'],
  ] as const)('contact details in mode %s', async (mode, message) => {
    scriptFetch({ body: { ok: true, data: { email: 'a@b.cn', phone: '' } } });
    await expect(ApiClient.contactDodavavi(mode, 'd1')).resolves.toEqual({
      ok: true,
      message,
      data: [{ label: '邮箱', value: 'a@b.cn' }],
    });
  });
});

describe('image uploads', () => {
  const signature = { body: { ok: true, data: { uploadUrl: '/api/uploads/files/x', signature: 'sig' } } };

  it('a quick-reply image gains fileId, fileUrl and the resolved url', async () => {
    const { bodies } = scriptFetch(signature, {
      body: { ok: true, data: { file_id: 'f1', file_url: '/uploads/f1.png' } },
    });
    const result = await ApiClient.uploadAssistResourceImage(new Blob(['x']));
    expect(bodies[0]).toEqual({
      app: 'ondaro',
      mediaType: 'image',
      scene: 'general',
      resourceType: 'quick-reply-image',
    });
    expect(result).toMatchObject({
      message: '文件已上传',
      data: { fileId: 'f1', fileUrl: '/uploads/f1.png', url: 'https://api.example.cn/uploads/f1.png' },
    });
  });

  it.each([
    [
      'welcome-message image',
      () => ApiClient.uploadWelcomeMessageImage(new Blob(['x'])),
      { resourceType: 'welcome-message-image', maxSizeBytes: 8388608 },
    ],
    [
      'avatar',
      () => ApiClient.uploadProfileAvatar(new Blob(['x'])),
      { resourceType: 'agent-avatar', maxSizeBytes: 5242880 },
    ],
    [
      'voice clip',
      () => ApiClient.uploadConversationAsset('c1', 'voice', new Blob(['x'])),
      { mediaType: 'audio', scene: 'chat', conversationId: 'c1' },
    ],
  ])('the %s signature body', async (_case, upload, expected) => {
    const { bodies } = scriptFetch(signature, { body: { ok: true, data: { publicUrl: 'https://cdn.cn/a.png' } } });
    await upload();
    expect(bodies[0]).toMatchObject({ app: 'ondaro', ...expected });
  });

  it('a signature without an upload address uploads nothing', async () => {
    const { urls } = scriptFetch({ body: { ok: true, data: {} } });
    await expect(ApiClient.uploadProfileAvatar(new Blob(['x']))).rejects.toThrow('上传签名无效');
    expect(urls).toHaveLength(1);
  });
});
