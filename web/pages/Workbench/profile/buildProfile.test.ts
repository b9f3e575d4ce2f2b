// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { normalizeConversation } from '../model/normalizeConversation';
import { NOW } from '../model/fixtures';
import { profileFromDodavavi, profileFromVisitor } from './buildProfile';
import { mergeTrailEvents, sourceLabel, trailEventDetail, trailEventView } from '../../../core/visitors/trailEvents';

// The list shows the numbered name it was given, as a page item does.
const conversation = (fields: Record<string, unknown> = {}) => ({
  ...normalizeConversation(
    { id: 'c-1', status: 'active', visitorId: 'v-1', channel: 'web', ...fields },
    undefined,
    NOW,
  ),
  visitor: '访客 x0y1z2',
});

const customer = {
  id: 'd-1',
  name: '王女士',
  company: '星河贸易',
  city: '杭州',
  createdAt: '2026-01-02T03:04:00Z',
  metadata: { contact: { email: 'wang@example.com', phone: '13800000000' } },
  remark: '老客户',
};

const visitor = {
  id: 'v-1',
  name: '访客 a6b5c4',
  status: 'Browsing',
  lastSeenAt: '2026-03-05T01:59:00Z',
  source: 'widget',
  conversationCount: 0,
  pageContext: { pageTitle: '价格页', utm_term: '客服系统', seoKeywords: '客服，在线客服、客服' },
  recentEvents: [{ id: 'e-1', eventName: 'page.view', pageUrl: 'https://shop.example/pricing?from=ad' }],
  referrer: 'https://www.baidu.com/s?wd=kefu',
  latestConversation: { noteTimeline: [{ id: 'n-2', content: ' 回访 ', createdAt: '2026-03-04T01:00:00Z' }] },
};

describe('profile builders', () => {
  it('builds from the customer alone, with contact data from its metadata', () => {
    const profile = profileFromDodavavi(customer, undefined, conversation({ dodavaviId: 'd-1' }));
    expect(profile).toMatchObject({
      id: 'd-1',
      dodavaviId: 'd-1',
      visitorId: 'v-1',
      name: expect.stringContaining('王女士'),
      email: 'wang@example.com',
      phone: '13800000000',
      company: '星河贸易',
      notes: '老客户',
    });
    expect(profile.totalConversations).toBeUndefined();
  });

  it('builds from the visitor alone, keeping the conversation numbered name', () => {
    const profile = profileFromVisitor(visitor, conversation());
    expect(profile).toMatchObject({
      id: 'v-1',
      name: '访客 x0y1z2',
      status: 'browsing',
      totalConversations: 0,
      currentPage: 'https://shop.example/pricing?from=ad',
      pageTitle: '价格页',
      entryKeyword: '客服系统',
      seoKeywords: ['客服', '在线客服'],
      referrer: 'https://www.baidu.com/s?wd=kefu',
      noteTimeline: [{ id: 'n-2', content: '回访' }],
      notes: '回访',
    });
  });

  it('builds from both: customer contact, visitor arrival, the conversation source over the widget marker', () => {
    const profile = profileFromDodavavi(customer, visitor, conversation({ dodavaviId: 'd-1', source: '在线接入' }));
    expect(profile).toMatchObject({
      id: 'd-1',
      visitorId: 'v-1',
      email: 'wang@example.com',
      pageTitle: '价格页',
      source: '在线接入',
      status: 'browsing',
      notes: '回访',
    });
    expect(sourceLabel(profile.source)).toBe('在线接入');
  });

  it('gives the placeholder of the conversation alone', () => {
    expect(profileFromVisitor({}, conversation())).toMatchObject({ id: 'v-1', visitorId: 'v-1', name: '访客 x0y1z2' });
  });
});

describe('trail vocabulary', () => {
  it.each<[Record<string, unknown>, string, string | undefined]>([
    [{ eventName: 'page.scroll' }, '浏览页面', undefined],
    [{ eventName: 'conversation.transfer', fromAgentName: '甲', toGroupId: 'g1' }, '转接会话', '甲 \u2192 g1'],
    [{ eventName: 'chat.opened', pageUrl: 'https://a.example/x' }, '打开聊天窗口', 'https://a.example/x'],
    [
      { eventName: 'conversation.agent.closed', agentName: '小王', endReason: 'timeout' },
      '客服结束接待',
      '小王 / timeout',
    ],
    [{ eventName: 'odd.thing', summary: '自定义' }, '自定义', undefined],
    [{ sourceKind: 'channel', provider: 'wechat_mp', channel: 'mini_program' }, '微信小程序｜渠道事件', undefined],
  ])('%j', (event, label, detail) => {
    expect(trailEventView(event).label).toBe(label);
    expect(trailEventDetail(event)).toBe(detail);
  });

  it('keeps a shared event once, where the first list has it', () => {
    const merged = mergeTrailEvents([{ id: 'a' }, { id: 'b' }], [{ id: 'b', x: 1 }, { id: 'c' }]);
    expect(merged).toEqual([{ id: 'a' }, { id: 'b' }, { id: 'c' }]);
  });

  it.each([
    ['widget', '网页组件'],
    ['', '网页组件'],
    ['h5', 'H5 访问'],
    ['自定义来源', '自定义来源'],
  ])('labels the source %j as %s', (source, label) => {
    expect(sourceLabel(source)).toBe(label);
  });
});
