// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { ChannelMeta } from '../../../core/tables/channels';
import { addServiceHistoryEntry, toServiceHistoryEntry } from './serviceHistory';
import { isGenericDodavaviName, searchTermText, toDodavaviRow } from './dodavaviRow';
import { keywordList, pickTextField, tagList } from './fieldPicking';
import { formatSourceLabel, platformLabel } from './sourceLabels';
import { rowsOfPage } from './customerPage';

const MOBILE_UA = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) Mobile/15E148';

describe('customer names', () => {
  it.each([
    ['a generic name without contact data', { name: '访 客' }, { name: '游客' }, '未命名客户'],
    ['a generic name with a phone', { name: '访 客', phone: '138' }, { name: '游客' }, '客户 138'],
    ['the visitor phone after the record', { name: '客户' }, { phone: '139' }, '客户 139'],
    ['blanks stop the contact search', { name: '', phone: '  ', email: 'a@b.cn' }, {}, '未命名客户'],
    ['the visitor name when not generic', { name: '用户' }, { name: ' 李娜 ' }, '李娜'],
    ['the company last', { name: '' }, { company: '示范公司' }, '示范公司'],
    ['its own name first', { dodavaviName: ' 王芳 ' }, { name: '李娜' }, '王芳'],
  ])('%s', (_, record, visitor, name) => {
    expect(toDodavaviRow({ id: 'd-1', ...record }, visitor).name).toBe(name);
  });

  it.each([
    ['访客', true],
    [' 匿名 访客 ', true],
    ['', true],
    ['访客小王', false],
  ])('%s is generic: %s', (name, generic) => expect(isGenericDodavaviName(name)).toBe(generic));
});

describe('field picking', () => {
  it.each([
    ['an exact key before a loose one', [{ Search_Keyword: 'b', searchKeyword: 'a' }], 'a'],
    ['a loose key in key order', [{ Search_Keyword: 'b', 'search-keyword': 'c' }], 'b'],
    ['a later source when an earlier one is blank', [{ searchKeyword: ' ' }, { searchKeyword: ' x ' }], 'x'],
    ['no text values', [{ searchKeyword: 5 }, undefined], ''],
  ])('%s', (_, sources, expected) => {
    expect(pickTextField(sources, ['searchKeyword'])).toBe(expected);
  });

  it('reads the search term from metadata.visit under a loose key', () => {
    const row = toDodavaviRow({ id: 'd-1', metadata: { visit: { Search_Keyword: '空气净化器' } } });
    expect(row.searchKeyword).toBe('空气净化器');
  });

  it.each([
    ['{VIP, 售后,}', ['VIP', '售后']],
    [
      ['VIP', '', null, 'a'],
      ['VIP', 'a'],
    ],
    [42, []],
  ])('tags of %j', (value, tags) => expect(tagList(value)).toEqual(tags));

  it.each([
    ['a,b;c|d\ne，f、g', ['a', 'b', 'c', 'd', 'e', 'f', 'g']],
    [
      ['a, b', ['b', 'c'], '', 'a'],
      ['a', 'b', 'c'],
    ],
  ])('keywords of %j', (value, keywords) => expect(keywordList(value)).toEqual(keywords));

  it('counts from the first finite number and never below it', () => {
    expect(toDodavaviRow({ id: 'd', conversationCount: '', conversation_count: '4' }).conversationCount).toBe(4);
    expect(toDodavaviRow({ id: 'd', conversationCount: 'x' }).conversationCount).toBe(0);
  });
});

describe('source and platform labels', () => {
  it.each([
    ['', '网页组件'],
    ['Brisel_Widget', '网页组件'],
    ['web', '网页访问'],
    ['online', '在线接入'],
    ['wechat', ChannelMeta.wechat.text],
    ['某展会', '某展会'],
  ])('source %j', (source, label) => expect(formatSourceLabel(source)).toBe(label));

  it.each([
    ['only sourcePlatform brisel_widget', { sourcePlatform: 'brisel_widget' }, '网页组件'],
    ['pc_web', { platform: 'pc_web' }, 'PC 网页挂码'],
    ['a channel code as platform', { platform: 'douyin' }, ChannelMeta.douyin.text],
    ['an unknown code', { platform: 'kiosk' }, 'kiosk'],
    ['a widget on a phone', { channel: 'widget', userAgent: MOBILE_UA }, ChannelMeta.h5.text],
    ['nothing known', { channel: 'nowhere' }, ''],
  ])('%s', (_, inputs, label) => expect(platformLabel(inputs)).toBe(label));

  it('reads a row platform from the visit fields', () => {
    expect(toDodavaviRow({ id: 'd', sourcePlatform: 'brisel_widget' }).platform).toBe('网页组件');
    expect(toDodavaviRow({ id: 'd', channel: 'widget' }, { userAgent: MOBILE_UA }).platform).toBe(ChannelMeta.h5.text);
  });
});

describe('service history entries', () => {
  const known = new Map([['a-1', { name: '林晓', avatarUrl: undefined }]]);

  it.each([
    ['no assigned agent', {}, '未分配'],
    ['an agent the map knows', { assignedAgentId: 'a-1', assignedAgentName: '别名' }, '林晓'],
    ['the assigned name', { assignedAgentId: 'a-9', assigned_agent_name: ' 周宁 ' }, '周宁'],
    ['the nested agent', { assignedAgentId: 'a-9', agent: { name: '陈默' } }, '陈默'],
    ['an agent without a name', { assignedAgentId: 'a-9' }, '已分配坐席'],
  ])('agent of %s', (_, record, agent) => {
    expect(toServiceHistoryEntry({ id: 'c', ...record }, known).agent).toBe(agent);
  });

  it.each([
    [{ status: 'transferred' }, 'transferred'],
    [{ status: 'active', responseTimeoutCount: 2 }, 'timeout'],
    [{ status: 'timeout' }, 'timeout'],
    [{ status: 'active' }, 'closed'],
  ])('status of %j', (record, status) =>
    expect(toServiceHistoryEntry({ id: 'c', ...record }, known).status).toBe(status),
  );

  it('measures from the start to the close, and gives dashes without a start', () => {
    const entry = toServiceHistoryEntry(
      { id: 'c', startedAt: '2026-03-05T02:00:00Z', closedAt: '2026-03-05T03:02:03Z', lastMessage: '<p>好的</p>' },
      known,
    );
    expect(entry).toMatchObject({
      duration: '01:02:03',
      result: '好的',
      startTime: Date.parse('2026-03-05T02:00:00Z'),
    });
    expect(toServiceHistoryEntry({ id: 'c' }, known)).toMatchObject({
      startedAt: '\u2014',
      duration: '\u2014',
      startTime: 0,
      result: '暂无处理记录',
    });
  });

  it('lets the newest entry speak for the row and never lowers the count', () => {
    const row = toDodavaviRow({ id: 'd', conversationCount: 5 });
    addServiceHistoryEntry(
      row,
      toServiceHistoryEntry({ id: 'old', startedAt: '2026-03-01T00:00:00Z', visitorId: 'v-1' }, known),
    );
    addServiceHistoryEntry(
      row,
      toServiceHistoryEntry(
        { id: 'new', startedAt: '2026-03-04T00:00:00Z', assignedAgentId: 'a-1', channel: 'douyin' },
        known,
      ),
    );
    expect(row.conversations.map((entry) => entry.id)).toEqual(['new', 'old']);
    expect(row).toMatchObject({ visitorId: 'v-1', agent: '林晓', channel: 'douyin', conversationCount: 5 });
    expect(row.lastContactTime).toBe(Date.parse('2026-03-04T00:00:00Z'));
  });
});

describe('rows of a server page', () => {
  it.each([
    ['a latest conversation without an agent', { latestConversation: { id: 'c-1' } }, '未分配'],
    [
      'one assigned to an agent without a name',
      { latestConversation: { id: 'c-1', assignedAgentId: 'a-7' } },
      '已分配坐席',
    ],
    ['no latest conversation', {}, '未接待'],
  ])('%s', (_, extra, agent) => {
    const [row] = rowsOfPage({ items: [{ id: 'd-1', ...extra }], total: 1, limit: 10, offset: 0 });
    expect(row?.agent).toBe(agent);
  });

  it("keeps the server's last contact time over the entry's", () => {
    const [row] = rowsOfPage({
      items: [
        {
          id: 'd-1',
          lastContactAt: '2026-03-01T00:00:00Z',
          latestConversation: { id: 'c', startedAt: '2026-03-04T00:00:00Z' },
        },
      ],
      total: 1,
      limit: 10,
      offset: 0,
    });
    expect(row).toMatchObject({
      lastContactAt: '2026-03-01T00:00:00Z',
      lastContactTime: Date.parse('2026-03-01T00:00:00Z'),
    });
  });

  it('shows the engine and term, else two SEO keywords paler', () => {
    expect(searchTermText({ searchEngine: 'baidu', searchKeyword: '风扇', seoKeywords: ['a'] })).toEqual({
      text: 'baidu / 风扇',
      fromKeywords: false,
    });
    expect(searchTermText({ searchEngine: '', searchKeyword: '', seoKeywords: ['a', 'b', 'c'] })).toEqual({
      text: 'a、b',
      fromKeywords: true,
    });
  });
});
