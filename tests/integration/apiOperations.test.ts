// @vitest-environment node
// Uploads need the platform's own FormData and File (jsdom's cannot be sent by fetch); the
// session lives in a small local-storage stand-in.
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { ApiClient } from '../../web/core/api/client';
import { saveSession } from '../../web/core/session/localSession';
import type { Session } from '../../testserver/src/state';
import { ONE_PIXEL_PNG } from '../support/pictures';
import { useTestServer } from '../support/testServer';

const api = useTestServer();
const post = (path: string, body: unknown) => api.control(path, { method: 'POST', body: JSON.stringify(body) });

beforeAll(() => {
  const items = new Map<string, string>();
  const storage = {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, String(value)),
    removeItem: (key: string) => void items.delete(key),
    clear: () => items.clear(),
  };
  Object.assign(globalThis, { window: { localStorage: storage, location: { hash: '' } }, localStorage: storage });
});

async function signIn(agentId = 'a-1001'): Promise<Session> {
  const session = (await post('sessions', { agentId })) as Session;
  saveSession(session.token, { id: agentId, merchantId: 'm-1001', name: '林晓', device: 'desktop' });
  return session;
}

beforeEach(async () => {
  void api.url; // points the API base URL at the suite's server
  await signIn();
});

describe('one operation of each family', () => {
  it('the workbench bootstrap carries stats, badges in both forms and the presence list', async () => {
    const { data } = await ApiClient.getWorkbenchBootstrap();
    expect(data?.stats).toMatchObject({ visitors: 12, queue: 3, totalAgents: 6 });
    expect(data?.badges).toMatchObject({ conversationUnreadCount: 2, menu: { workbench: 2 } });
    expect((data?.presence as { id: string }[]).map((entry) => entry.id)).toContain('a-1004');
  });

  it('the conversation page of the own chats holds only own conversations', async () => {
    const { data } = await ApiClient.listConversationPage({
      view: 'chat',
      orderBy: 'updatedAt',
      order: 'DESC',
      limit: 20,
      offset: 0,
    });
    expect(data).toMatchObject({ limit: 20, offset: 0, total: expect.any(Number) });
    const owners = (data?.items ?? []).map((item) => item.assignedAgentId ?? item.assigned_agent_id);
    expect(new Set(owners)).toEqual(new Set(['a-1001']));
  });

  it('the online visitors come in several pages and join into one snapshot', async () => {
    const snapshot = await ApiClient.refreshVisitors();
    expect(snapshot.data).toHaveLength(12);
    expect(snapshot.observedAt).toMatch(/\.\d{9}Z$/);
    const pages = ((await api.control('requests')) as { path: string; query: Record<string, string> }[]).filter(
      (request) => request.path === '/api/ondaro/visitors/online',
    );
    expect(pages.map((page) => page.query.after ?? '')).toEqual(['', 'o5', 'o10']);
  });

  it('the customers page has exactly the page shape', async () => {
    const { data } = await ApiClient.listDodavaviPage({ limit: 5, offset: 5, q: '' });
    expect(Object.keys(data ?? {}).sort()).toEqual(['items', 'limit', 'offset', 'total']);
    expect(data).toMatchObject({ limit: 5, offset: 5 });
    expect(data?.items.length).toBeLessThanOrEqual(5);
  });

  it('offline messages and tickets include other agents\u2019 records', async () => {
    const messages = await ApiClient.listOfflineMessages({ orderBy: 'createdAt', order: 'DESC', limit: 100 });
    const owners = new Set((messages.data ?? []).map((message) => message.handledByAgentId ?? ''));
    expect(owners).toEqual(new Set(['', 'a-1001', 'a-1002', 'a-1003']));
    const tickets = await ApiClient.listTickets({ orderBy: 'updatedAt', order: 'DESC', limit: 100 });
    expect((tickets.data ?? []).some((ticket) => ticket.assignedAgentId === 'a-1002')).toBe(true);
    const thread = await ApiClient.getTicketThread('t-6001');
    expect(thread.data?.events?.[0]).toMatchObject({ eventType: 'created' });
  });

  it('the reports overview of a custom range', async () => {
    const { data } = await ApiClient.getReportsOverview({
      range: 'custom',
      startAt: '2026-01-01',
      endAt: '2026-01-31',
    });
    expect(data).toMatchObject({ closedToday: expect.any(Number), ratingCounts: expect.any(Array) });
  });

  it('quick replies are normalised from the snake_case answers', async () => {
    const groups = await ApiClient.listAssistResourceCategories({ scope: 'team', status: 'enabled' });
    expect(groups.data?.items.map((group) => [group.name, group.resourceCount])).toEqual([
      ['问候', 2],
      ['售后', 2],
    ]);
    const page = await ApiClient.listAssistResources({
      scope: 'team',
      status: 'enabled',
      categoryId: 'g-8002',
      page: 1,
      pageSize: 100,
    });
    expect(page.data).toMatchObject({ total: 2, hasMore: false });
    expect(page.data?.items.find((item) => item.resourceType === 'file')).toMatchObject({
      title: 'filter.png',
      content: '[图片]',
    });
  });

  it('welcome messages of a style, and the identity switch for the owner', async () => {
    await expect(ApiClient.getWelcomeMessages('style-default')).resolves.toMatchObject({
      data: { styleId: 'style-default', usingMerchantDefault: false },
    });
    await expect(ApiClient.saveVisitorSettingsForAllStyles(true)).resolves.toMatchObject({
      data: { randomVisitorIdentityEnabled: true, updatedCount: 2 },
    });
  });

  it('a status change of this device over REST answers the presence entry', async () => {
    const { data } = await ApiClient.updateAgentStatus('a-1001', 'busy', {
      clientType: 'desktop',
      deviceId: 'desktop-test',
    });
    expect(data).toMatchObject({
      id: 'a-1001',
      status: 'busy',
      clients: expect.arrayContaining([{ clientType: 'desktop', deviceId: 'desktop-test', status: 'busy' }]),
    });
  });
});

describe('demo data on the clock', () => {
  const utc8Day = (iso: string) => new Date(Date.parse(iso) + 8 * 3600000).toISOString().slice(0, 10);

  it('just after midnight in UTC+8 the agent still has today\u2019s conversations and online visitors', async () => {
    await post('clock', { now: '2026-03-01T16:05:00.000Z' }); // 00:05 on 2 March in UTC+8
    const { data } = await ApiClient.listConversationPage({ view: 'chat', limit: 20, offset: 0 });
    const active = (data?.items ?? []).filter((item) => item.status === 'active');
    expect(active.map((item) => utc8Day(String(item.startedAt)))).toEqual(['2026-03-02', '2026-03-02']);
    const times = JSON.stringify(data).match(/"\d{4}-\d{2}-\d{2}T[^"]+"/g) ?? [];
    expect(times.every((time) => /\.\d{9}Z"$/.test(time))).toBe(true);
    const { data: visitors } = await ApiClient.refreshVisitors();
    const seen = Date.parse(String(visitors[0]?.lastSeenAt ?? visitors[0]?.last_seen_at));
    expect(Math.abs(seen - Date.parse('2026-03-01T16:05:00.000Z'))).toBeLessThan(90000);
  });

  it('is the same for the same time, and a reset returns to the real clock', async () => {
    const seeded = async () => {
      await post('clock', { now: '2026-05-05T03:00:00.000Z' });
      return (await ApiClient.listMessages('c-2001', { limit: 50 })).data;
    };
    expect(await seeded()).toEqual(await seeded());
    await post('reset', {});
    await signIn();
    const { data } = await ApiClient.listConversationPage({ status: 'queue', limit: 20, offset: 0 });
    expect(
      Math.abs(Date.parse(String(data?.items?.[0]?.updatedAt ?? data?.items?.[0]?.updated_at)) - Date.now()),
    ).toBeLessThan(86400000);
  });
});

describe('validation and access', () => {
  it.each([
    ['a missing field', () => ApiClient.tagConversation('c-2001', ''), 400, 'MISSING_FIELD'],
    ['a malformed field', () => ApiClient.saveVisitorFlag('v-3001', 'pink'), 400, 'INVALID_FIELD'],
    ['an unknown id', () => ApiClient.getConversation('c-9999'), 404, 'NOT_FOUND'],
    ['another agent\u2019s conversation', () => ApiClient.claimConversation('c-2006'), 409, 'CONVERSATION_TAKEN'],
    ['an id with a slash, which stays one segment', () => ApiClient.getTicket('t-6001/thread'), 404, 'NOT_FOUND'],
  ])('%s', async (_case, call, status, code) => {
    await expect(call()).rejects.toMatchObject({ name: 'OndaroApiError', status, code, message: expect.any(String) });
  });

  it('another agent\u2019s single records are refused', async () => {
    await signIn('a-1002');
    await expect(ApiClient.getConversation('c-2001')).rejects.toMatchObject({ status: 403, code: 'FORBIDDEN' });
    await expect(ApiClient.getTicket('t-6001')).rejects.toMatchObject({ status: 403 });
    await expect(ApiClient.markMessageRead('om-5003')).rejects.toMatchObject({ status: 403 });
  });
});

describe('uploads', () => {
  it('a chat attachment is uploaded, then sent as a message of its kind', async () => {
    const file = new File([new Uint8Array([1, 2, 3])], 'clip.mp3', { type: 'audio/mpeg' });
    const uploaded = await ApiClient.uploadConversationAsset('c-2001', 'voice', file);
    expect(uploaded.data).toMatchObject({ fileId: expect.any(String), size: 3, mediaType: 'audio' });
    const sent = await ApiClient.sendUploadedFile(
      'c-2001',
      { id: String(uploaded.data?.id), mediaType: 'audio' },
      'message-up-1',
    );
    expect(sent.data).toMatchObject({
      messageType: 'voice',
      attachments: [expect.objectContaining({ name: 'clip.mp3', size: 3 })],
    });
  });

  it('a quick-reply image answers its resolved address', async () => {
    const result = await ApiClient.uploadAssistResourceImage(new File([ONE_PIXEL_PNG], 'a.png', { type: 'image/png' }));
    expect(result.data?.fileUrl).toMatch(/^\/uploads\/files\/\w+\/a\.png$/);
    expect(result.data?.url).toBe(`${api.url}${result.data?.fileUrl}`);
  });

  it('the avatar upload is limited to 5 MiB by the server', async () => {
    const big = new File([new Uint8Array(5 * 1024 * 1024 + 1)], 'big.png', { type: 'image/png' });
    await expect(ApiClient.uploadProfileAvatar(big)).rejects.toThrow('文件过大');
  });
});
