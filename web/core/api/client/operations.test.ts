import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { saveSession } from '../../session/localSession';
import { ApiClient } from './index';

interface Recorded {
  method: string;
  path: string;
  query: Record<string, string>;
  body: unknown;
  headers: Headers;
}

let recorded: Recorded[] = [];
let replyData: unknown = {};

beforeEach(() => {
  vi.stubEnv('VITE_ONDARO_API_BASE_URL', 'https://api.example.cn');
  localStorage.clear();
  localStorage.setItem('agent-desktop-device-id', 'desktop-test');
  saveSession('tok', { id: 'a-1', merchantId: 'm-1', name: '林晓', device: 'desktop' });
  recorded = [];
  replyData = {};
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: URL, init: RequestInit = {}) => {
      const text = typeof init.body === 'string' ? init.body : undefined;
      recorded.push({
        method: init.method ?? 'GET',
        path: url.pathname,
        query: Object.fromEntries(url.searchParams),
        body: text === undefined ? undefined : JSON.parse(text),
        headers: new Headers(init.headers),
      });
      return new Response(JSON.stringify({ ok: true, data: replyData }), { status: 200 });
    }),
  );
});

afterEach(() => {
  vi.unstubAllEnvs();
  vi.unstubAllGlobals();
});

const client = {
  clientGroup: 'desktop',
  clientType: 'desktop',
  deviceId: 'desktop-test',
};

type Expected = Pick<Recorded, 'method' | 'path'> & Partial<Pick<Recorded, 'query' | 'body'>>;
type Case = [name: string, call: () => Promise<unknown>, expected: Expected];

// The id "a/b c" shows the one-segment encoding of ids in paths.
const cases: Case[] = [
  [
    'login without a choice',
    () => ApiClient.login('owner01', 'pw', true),
    {
      method: 'POST',
      path: '/api/ondaro/auth/login',
      body: { account: 'owner01', password: 'pw', rememberLogin: true, ...client },
    },
  ],
  [
    'login with a choice',
    () =>
      ApiClient.login('owner01', 'pw', false, {
        accountId: 'ac',
        merchantId: 'm',
        agentId: 'a',
        name: 'x',
      }),
    {
      method: 'POST',
      path: '/api/ondaro/auth/login',
      body: {
        account: 'owner01',
        password: 'pw',
        rememberLogin: false,
        accountId: 'ac',
        merchantId: 'm',
        agentId: 'a',
        ...client,
      },
    },
  ],
  [
    'sendLoginSms',
    () => ApiClient.sendLoginSms('138'),
    { method: 'POST', path: '/api/ondaro/auth/sms/send', body: { phone: '138' } },
  ],
  [
    'smsLogin without a choice',
    () => ApiClient.smsLogin('138', '1234'),
    { method: 'POST', path: '/api/ondaro/auth/sms/login', body: { phone: '138', code: '1234', ...client } },
  ],
  [
    'exchangeSsoTicket',
    () => ApiClient.exchangeSsoTicket(' t '),
    { method: 'POST', path: '/api/ondaro/auth/sso/exchange', body: { loginTicket: ' t ', ...client } },
  ],
  [
    'createMerchantAdminLoginTicket',
    () => ApiClient.createMerchantAdminLoginTicket(),
    { method: 'POST', path: '/api/ondaro/sass-admin/login-ticket', body: undefined },
  ],
  [
    'getCurrentAgentIdentity',
    () => ApiClient.getCurrentAgentIdentity(),
    { method: 'GET', path: '/api/ondaro/auth/me' },
  ],
  [
    'getWorkbenchBootstrap',
    () => ApiClient.getWorkbenchBootstrap(),
    { method: 'GET', path: '/api/ondaro/workbench/bootstrap' },
  ],
  [
    'getWorkbenchBadges (via the bootstrap)',
    () => ApiClient.getWorkbenchBadges({ force: true }),
    { method: 'GET', path: '/api/ondaro/workbench/bootstrap' },
  ],
  [
    'listSystemMessages',
    () => ApiClient.listSystemMessages({ limit: 1, status: 'unread' }),
    { method: 'GET', path: '/api/ondaro/system-messages', query: { limit: '1', status: 'unread' } },
  ],
  [
    'markSystemMessagesRead',
    () => ApiClient.markSystemMessagesRead(),
    { method: 'POST', path: '/api/ondaro/system-messages/read', body: { ids: [] } },
  ],
  [
    'updateAgentStatus of another agent',
    () => ApiClient.updateAgentStatus('a/b c', 'busy'),
    {
      method: 'PATCH',
      path: '/api/ondaro/agents/a%2Fb%20c/status',
      body: { status: 'busy', clientType: 'desktop', device: 'desktop', deviceId: 'desktop-test' },
    },
  ],
  [
    'updateAgentStatus of a mobile client',
    () => ApiClient.updateAgentStatus('a-1', 'away', 'mobile'),
    {
      path: '/api/ondaro/agents/a-1/status',
      method: 'PATCH',
      body: { status: 'away', clientType: 'mobile', device: 'mobile', deviceId: '' },
    },
  ],
  [
    'saveMobilePushWithDesktop',
    () => ApiClient.saveMobilePushWithDesktop(false),
    { method: 'PATCH', path: '/api/ondaro/settings/notify', body: { mobilePushWithDesktop: false } },
  ],
  [
    'changePassword',
    () => ApiClient.changePassword({ oldPassword: 'a', newPassword: 'b', confirmPassword: 'b' }),
    {
      method: 'PATCH',
      path: '/api/ondaro/settings/password',
      body: { oldPassword: 'a', newPassword: 'b', confirmPassword: 'b' },
    },
  ],
  [
    'listConversations',
    () => ApiClient.listConversations({ view: 'chat', limit: 20, offset: 0 }),
    { method: 'GET', path: '/api/ondaro/conversations', query: { view: 'chat', limit: '20', offset: '0' } },
  ],
  [
    'listConversationPage',
    () => ApiClient.listConversationPage({ visitorId: 'v1', limit: 10 }),
    { path: '/api/ondaro/conversations', method: 'GET', query: { visitorId: 'v1', limit: '10', withTotal: 'true' } },
  ],
  [
    'getConversation',
    () => ApiClient.getConversation('a/b c'),
    { method: 'GET', path: '/api/ondaro/conversations/a%2Fb%20c' },
  ],
  [
    'getConversationReplyState',
    () => ApiClient.getConversationReplyState('c1'),
    { method: 'GET', path: '/api/ondaro/conversations/c1/reply-state' },
  ],
  [
    'listMessages overlays the defaults',
    () => ApiClient.listMessages('c1', { limit: 50, offset: 0 }),
    {
      method: 'GET',
      path: '/api/ondaro/messages',
      query: { conversationId: 'c1', orderBy: 'sentAt', order: 'DESC', limit: '50', offset: '0' },
    },
  ],
  [
    'listMessages without a conversation',
    () => ApiClient.listMessages('', { limit: 5 }),
    { method: 'GET', path: '/api/ondaro/messages', query: {} },
  ],
  [
    'listConversationHistory',
    () => ApiClient.listConversationHistory('c1', { page: 2, cursor: 'x' }),
    { method: 'GET', path: '/api/ondaro/conversations/c1/messages/history', query: { page: '2', cursor: 'x' } },
  ],
  [
    'listRatings',
    () => ApiClient.listRatings({ conversationId: 'c1', limit: 1 }),
    { method: 'GET', path: '/api/ondaro/resources/ratings', query: { conversationId: 'c1', limit: '1' } },
  ],
  [
    'claimConversation over REST',
    () => ApiClient.claimConversation('a/b c'),
    { method: 'POST', path: '/api/ondaro/conversations/a%2Fb%20c/claim', body: {} },
  ],
  [
    'markConversationRead over REST',
    () => ApiClient.markConversationRead('c1'),
    { method: 'POST', path: '/api/ondaro/conversations/c1/read', body: {} },
  ],
  [
    'markConversationUnread',
    () => ApiClient.markConversationUnread('c1'),
    { method: 'POST', path: '/api/ondaro/conversations/c1/unread', body: {} },
  ],
  [
    'hideRecentConversations',
    () => ApiClient.hideRecentConversations(['c1']),
    { method: 'POST', path: '/api/ondaro/conversations/recent/hide', body: { conversationIds: ['c1'] } },
  ],
  [
    'archiveChatConversations',
    () => ApiClient.archiveChatConversations(['c1']),
    { method: 'POST', path: '/api/ondaro/conversations/chat/archive', body: { conversationIds: ['c1'] } },
  ],
  [
    'tagConversation',
    () => ApiClient.tagConversation('c1', 'VIP'),
    { method: 'POST', path: '/api/ondaro/conversations/c1/tags', body: { tag: 'VIP' } },
  ],
  [
    'removeConversationTag',
    () => ApiClient.removeConversationTag('c1', 'VIP'),
    { method: 'DELETE', path: '/api/ondaro/conversations/c1/tags', body: { tag: 'VIP' } },
  ],
  [
    'transferConversation',
    () => ApiClient.transferConversation('c1', { toAgentId: 'a-2' }),
    { method: 'POST', path: '/api/ondaro/conversations/c1/transfer', body: { toAgentId: 'a-2' } },
  ],
  [
    'inviteRating',
    () => ApiClient.inviteRating('c1', '请评价'),
    { method: 'POST', path: '/api/ondaro/conversations/c1/rating', body: { content: '请评价' } },
  ],
  [
    'createTicket with an empty assignee',
    () => ApiClient.createTicket('c1', 't', '<p>c</p>', undefined, ''),
    {
      method: 'POST',
      path: '/api/ondaro/conversations/c1/tickets',
      body: { title: 't', content: '<p>c</p>', priority: 'normal' },
    },
  ],
  [
    'createTicket with an assignee',
    () => ApiClient.createTicket('c1', 't', 'c', 'high', 'a-2'),
    {
      path: '/api/ondaro/conversations/c1/tickets',
      method: 'POST',
      body: { title: 't', content: 'c', priority: 'high', assignedAgentId: 'a-2' },
    },
  ],
  [
    'saveConversationRemark',
    () => ApiClient.saveConversationRemark('c1', 'r'),
    { method: 'POST', path: '/api/ondaro/conversations/c1/notes', body: { remark: 'r' } },
  ],
  [
    'updateConversationRemark',
    () => ApiClient.updateConversationRemark('c1', 'n/1', 'r'),
    { method: 'PATCH', path: '/api/ondaro/conversations/c1/notes/n%2F1', body: { remark: 'r' } },
  ],
  [
    'deleteConversationRemark',
    () => ApiClient.deleteConversationRemark('c1', 'n1'),
    { method: 'DELETE', path: '/api/ondaro/conversations/c1/notes/n1', body: undefined },
  ],
  [
    'blockConversation',
    () => ApiClient.blockConversation('c1'),
    { method: 'POST', path: '/api/ondaro/conversations/c1/block', body: { reason: '客服手动加入黑名单' } },
  ],
  [
    'unblockConversation',
    () => ApiClient.unblockConversation('c1'),
    { method: 'POST', path: '/api/ondaro/conversations/c1/unblock', body: {} },
  ],
  [
    'closeConversation without the guard',
    () => ApiClient.closeConversation('c1'),
    { method: 'POST', path: '/api/ondaro/conversations/c1/close', body: { requiredDeliveredMessageIds: [] } },
  ],
  [
    'closeConversation with the guard and no time',
    () =>
      ApiClient.closeConversation('c1', {
        clientRequestId: 'r1',
        guardLastVisitorMessage: true,
        requiredDeliveredMessageIds: ['m1'],
      }),
    {
      method: 'POST',
      path: '/api/ondaro/conversations/c1/close',
      body: {
        guardLastVisitorMessage: true,
        expectedLastVisitorMessageAt: '',
        clientRequestId: 'r1',
        requiredDeliveredMessageIds: ['m1'],
      },
    },
  ],
  [
    'sendConversationMessage over REST',
    () =>
      ApiClient.sendConversationMessage('c1', { content: '<p>hi</p>', clientMessageId: 'm-1', quotedMessageId: 'q1' }),
    {
      method: 'POST',
      path: '/api/ondaro/conversations/c1/messages',
      body: {
        content: '<p>hi</p>',
        messageType: 'text',
        attachmentIds: [],
        clientMessageId: 'm-1',
        quotedMessageId: 'q1',
      },
    },
  ],
  [
    'sendConversationMessage generates a clientMessageId',
    () => ApiClient.sendConversationMessage('c1', { content: 'x' }),
    {
      method: 'POST',
      path: '/api/ondaro/conversations/c1/messages',
      body: {
        content: 'x',
        messageType: 'text',
        attachmentIds: [],
        clientMessageId: expect.stringMatching(/^message-\d+-[0-9a-z]+$/),
      },
    },
  ],
  [
    'sendUploadedFile of an audio file',
    () => ApiClient.sendUploadedFile('c1', { id: 'f1', mediaType: 'audio' }, 'm-2'),
    {
      method: 'POST',
      path: '/api/ondaro/conversations/c1/messages',
      body: { content: '', messageType: 'voice', attachmentIds: ['f1'], clientMessageId: 'm-2' },
    },
  ],
  [
    'sendUploadedFile of a PDF',
    () => ApiClient.sendUploadedFile('c1', { id: 'f1', type: 'application/pdf' }, 'm-3'),
    {
      method: 'POST',
      path: '/api/ondaro/conversations/c1/messages',
      body: { content: '', messageType: 'file', attachmentIds: ['f1'], clientMessageId: 'm-3' },
    },
  ],
  [
    'recallConversationMessage',
    () => ApiClient.recallConversationMessage('c1', 'm/1', 'r1'),
    { method: 'POST', path: '/api/ondaro/conversations/c1/messages/m%2F1/recall', body: { clientRequestId: 'r1' } },
  ],
  [
    'retryConversationMessage',
    () => ApiClient.retryConversationMessage('c1', 'm1', 'r2'),
    { method: 'POST', path: '/api/ondaro/conversations/c1/messages/m1/retry', body: { clientRequestId: 'r2' } },
  ],
  [
    'batchInviteVisitors',
    () => ApiClient.batchInviteVisitors(['v1', 'v2']),
    { method: 'POST', path: '/api/ondaro/visitors/batch-invite', body: { visitorIds: ['v1', 'v2'] } },
  ],
  [
    'inviteVisitor',
    () => ApiClient.inviteVisitor('v/1'),
    { method: 'POST', path: '/api/ondaro/visitors/v%2F1/invite', body: {} },
  ],
  [
    'startVisitorConversation',
    () => ApiClient.startVisitorConversation('v1'),
    { method: 'POST', path: '/api/ondaro/visitors/v1/start-conversation', body: {} },
  ],
  [
    'saveVisitorRemark',
    () => ApiClient.saveVisitorRemark('v1', 'r'),
    { method: 'PATCH', path: '/api/ondaro/visitors/v1/remark', body: { remark: 'r' } },
  ],
  [
    'saveVisitorName encodes like every id',
    () => ApiClient.saveVisitorName('v/1', 'n'),
    { method: 'PATCH', path: '/api/ondaro/visitors/v%2F1/name', body: { name: 'n' } },
  ],
  [
    'saveVisitorFlag encodes once',
    () => ApiClient.saveVisitorFlag('v/1%', 'red'),
    { method: 'PATCH', path: '/api/ondaro/visitors/v%2F1%25/flag', body: { flagColor: 'red' } },
  ],
  [
    'getVisitorProfile',
    () => ApiClient.getVisitorProfile('v1'),
    { method: 'GET', path: '/api/ondaro/visitors/v1/detail' },
  ],
  [
    'getVisitorPresence over REST',
    () => ApiClient.getVisitorPresence('v1'),
    { method: 'GET', path: '/api/ondaro/visitors/v1/detail' },
  ],
  [
    'listVisitorTimeline',
    () => ApiClient.listVisitorTimeline('v1', { view: 'pages', limit: 10 }),
    { method: 'GET', path: '/api/ondaro/visitors/v1/timeline', query: { view: 'pages', limit: '10' } },
  ],
  [
    'listDodavaviPage leaves out an empty search',
    () => ApiClient.listDodavaviPage({ limit: 20, offset: 0, q: '' }),
    { method: 'GET', path: '/api/ondaro/customers', query: { limit: '20', offset: '0' } },
  ],
  ['getDodavavi', () => ApiClient.getDodavavi('d1'), { method: 'GET', path: '/api/ondaro/resources/customers/d1' }],
  [
    'contactDodavavi',
    () => ApiClient.contactDodavavi('phone', 'd1'),
    { method: 'GET', path: '/api/ondaro/resources/customers/d1' },
  ],
  [
    'listOfflineMessages',
    () => ApiClient.listOfflineMessages({ limit: 100 }),
    { method: 'GET', path: '/api/ondaro/offline-messages', query: { limit: '100' } },
  ],
  [
    'markMessageRead',
    () => ApiClient.markMessageRead('o1'),
    { method: 'POST', path: '/api/ondaro/offline-messages/o1/read', body: {} },
  ],
  [
    'createTicketFromMessage without an assignee',
    () => ApiClient.createTicketFromMessage('o1', 't', 'c'),
    {
      method: 'POST',
      path: '/api/ondaro/offline-messages/o1/tickets',
      body: { title: 't', content: 'c', priority: 'normal' },
    },
  ],
  [
    'listTickets',
    () => ApiClient.listTickets({ visitorId: 'v1' }),
    { method: 'GET', path: '/api/ondaro/tickets', query: { visitorId: 'v1' } },
  ],
  ['getTicket', () => ApiClient.getTicket('t1'), { method: 'GET', path: '/api/ondaro/tickets/t1' }],
  ['getTicketThread', () => ApiClient.getTicketThread('t1'), { method: 'GET', path: '/api/ondaro/tickets/t1/thread' }],
  [
    'changeTicketStatus',
    () => ApiClient.changeTicketStatus('t1', 'closed', 'n'),
    { method: 'PATCH', path: '/api/ondaro/tickets/t1/status', body: { status: 'closed', note: 'n' } },
  ],
  [
    'assignTicket',
    () => ApiClient.assignTicket('t1', 'a-2', 'n'),
    { method: 'PATCH', path: '/api/ondaro/tickets/t1/assign', body: { agentId: 'a-2', note: 'n' } },
  ],
  [
    'addTicketComment',
    () => ApiClient.addTicketComment('t1', 'c'),
    { method: 'POST', path: '/api/ondaro/tickets/t1/comments', body: { content: 'c', eventType: 'comment' } },
  ],
  [
    'getReportsOverview without params',
    () => ApiClient.getReportsOverview(),
    { method: 'GET', path: '/api/ondaro/reports/overview', query: {} },
  ],
  [
    'getReportsOverview of a custom range',
    () => ApiClient.getReportsOverview({ range: 'custom', startAt: '2026-01-01', endAt: '2026-01-07' }),
    {
      path: '/api/ondaro/reports/overview',
      method: 'GET',
      query: { range: 'custom', startAt: '2026-01-01', endAt: '2026-01-07' },
    },
  ],
  [
    'listAssistResourceCategories',
    () => ApiClient.listAssistResourceCategories({ scope: 'team', status: 'enabled' }),
    { method: 'GET', path: '/api/ondaro/quick-reply-groups', query: { scope: 'team', status: 'enabled' } },
  ],
  [
    'listAssistResources',
    () =>
      ApiClient.listAssistResources({
        scope: 'personal',
        categoryId: 'g1',
        page: 1,
        pageSize: 100,
        keyword: undefined,
      }),
    {
      method: 'GET',
      path: '/api/ondaro/quick-replies',
      query: { scope: 'personal', categoryId: 'g1', page: '1', pageSize: '100' },
    },
  ],
  [
    'createAssistResourceCategory',
    () => ApiClient.createAssistResourceCategory({ name: 'g', sortOrder: 0, enabled: true }),
    { method: 'POST', path: '/api/ondaro/quick-reply-groups', body: { name: 'g', sortOrder: 0, enabled: true } },
  ],
  [
    'updateAssistResourceCategory',
    () => ApiClient.updateAssistResourceCategory('g1', { name: 'g' }),
    { method: 'PATCH', path: '/api/ondaro/quick-reply-groups/g1', body: { name: 'g' } },
  ],
  [
    'deleteAssistResourceCategory',
    () => ApiClient.deleteAssistResourceCategory('g1'),
    { method: 'DELETE', path: '/api/ondaro/quick-reply-groups/g1' },
  ],
  [
    'createAssistResource adds content from the HTML',
    () =>
      ApiClient.createAssistResource({ categoryId: 'g1', title: 't', contentHtml: '<p>x</p>', resourceType: 'reply' }),
    {
      method: 'POST',
      path: '/api/ondaro/quick-replies',
      body: { categoryId: 'g1', title: 't', contentHtml: '<p>x</p>', resourceType: 'reply', content: '<p>x</p>' },
    },
  ],
  [
    'updateAssistResource keeps its own content',
    () => ApiClient.updateAssistResource('r1', { contentHtml: '<p>x</p>', content: 'x' }),
    { method: 'PATCH', path: '/api/ondaro/quick-replies/r1', body: { contentHtml: '<p>x</p>', content: 'x' } },
  ],
  [
    'deleteAssistResource',
    () => ApiClient.deleteAssistResource('r1'),
    { method: 'DELETE', path: '/api/ondaro/quick-replies/r1' },
  ],
  [
    'importAssistResources',
    () => ApiClient.importAssistResources([{ categoryName: 'g', title: 't', content: 'c' }]),
    {
      method: 'POST',
      path: '/api/ondaro/quick-replies/import',
      body: { rows: [{ categoryName: 'g', title: 't', content: 'c' }] },
    },
  ],
  [
    'exportAssistResources',
    () => ApiClient.exportAssistResources(),
    { method: 'GET', path: '/api/ondaro/quick-replies/export' },
  ],
  [
    'getWelcomeMessageStyles',
    () => ApiClient.getWelcomeMessageStyles(),
    { method: 'GET', path: '/api/ondaro/settings/welcome-messages/styles' },
  ],
  [
    'getWelcomeMessages encodes the style id in the query',
    () => ApiClient.getWelcomeMessages('s 1&x'),
    { method: 'GET', path: '/api/ondaro/settings/welcome-messages', query: { styleId: 's 1&x' } },
  ],
  [
    'saveWelcomeMessages',
    () =>
      ApiClient.saveWelcomeMessages('s1', [{ id: 'w1', messageType: 'text', content: '<p>你好</p>', delaySeconds: 0 }]),
    {
      method: 'PUT',
      path: '/api/ondaro/settings/welcome-messages',
      body: { styleId: 's1', messages: [{ id: 'w1', messageType: 'text', content: '<p>你好</p>', delaySeconds: 0 }] },
    },
  ],
  [
    'setWelcomeMessageMode',
    () => ApiClient.setWelcomeMessageMode('s1', true),
    {
      method: 'PATCH',
      path: '/api/ondaro/settings/welcome-messages/mode',
      body: { styleId: 's1', useMerchantDefault: true },
    },
  ],
  [
    'getVisitorSettingsForAllStyles',
    () => ApiClient.getVisitorSettingsForAllStyles(),
    { method: 'GET', path: '/api/ondaro/settings/visitor-settings/all' },
  ],
  [
    'saveVisitorSettingsForAllStyles',
    () => ApiClient.saveVisitorSettingsForAllStyles(false),
    { method: 'PUT', path: '/api/ondaro/settings/visitor-settings/all', body: { randomVisitorIdentityEnabled: false } },
  ],
];

describe('operations over REST', () => {
  it.each(cases)('%s', async (_name, call, expected) => {
    await call();
    expect(recorded).toHaveLength(1);
    const [sent] = recorded;
    expect(sent).toMatchObject(expected);
    if ('body' in expected) expect(sent?.body).toEqual(expected.body);
    if ('query' in expected) expect(sent?.query).toEqual(expected.query);
    expect(sent?.headers.get('Authorization')).toBe(
      sent?.path.startsWith('/api/ondaro/auth/') && sent.path !== '/api/ondaro/auth/me' ? null : 'Bearer tok',
    );
  });
});

describe('ids in paths', () => {
  it.each([[''], ['.'], ['..']])('refuses the id %j before any request', async (id) => {
    const attempts = [
      ApiClient.getConversation(id),
      ApiClient.claimConversation(id),
      ApiClient.saveVisitorName(id, 'n'),
      ApiClient.recallConversationMessage('c1', id, 'r'),
      ApiClient.getVisitorPresence(id),
      ApiClient.updateAgentStatus(id, 'online', 'mobile'),
    ];
    for (const attempt of attempts) {
      await expect(attempt).rejects.toMatchObject({ name: 'OndaroApiError', code: 'INVALID_ID', status: 0 });
    }
    expect(recorded).toHaveLength(0);
  });

  it('keeps other dots and reserved characters inside one segment', async () => {
    await ApiClient.getTicket('...');
    await ApiClient.getTicket('a?b#c');
    expect(recorded.map((sent) => sent.path)).toEqual(['/api/ondaro/tickets/...', '/api/ondaro/tickets/a%3Fb%23c']);
  });
});
