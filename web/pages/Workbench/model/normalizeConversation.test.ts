// @vitest-environment jsdom
// The sanitiser takes its parser path here, as in the browser.
import { describe, expect, it } from 'vitest';
import { resolveAssetUrl } from '../../../core/api/assetUrl';
import { conversationForms, NOW } from './fixtures';
import {
  conversationFromPayload,
  isWorkbenchConversation,
  normalizeConversationStatus,
  unwrapConversation,
} from './conversationStatus';
import { lastMessageText, normalizeNoteTimeline, parseTags } from './conversationText';
import { normalizeConversation } from './normalizeConversation';
import { applyRating, hasRating, parseRating } from './conversationRating';

describe('normalizeConversation', () => {
  it.each(conversationForms)('reads the %s form', (_form, record) => {
    const item = normalizeConversation(record, undefined, NOW);
    expect(item).toMatchObject({
      id: 'c-1',
      status: 'active',
      visitorId: 'v-1',
      dodavaviId: 'd-1',
      assignedAgentId: 'agent-7',
      assignedGroupId: 'g-1',
      avatarChannel: 'WeChat',
      channel: 'wechat',
      channelAccountId: '',
      channelAccountName: '客服号',
      visitor: '上海｜张三',
      visitorAvatarUrl: resolveAssetUrl('/uploads/v-1.png'),
      source: '在线接入',
      lastMessage: '你好\u{1F60A}',
      unread: 2,
      startedAt: '2026-03-05T01:00:00.000Z',
      createdAt: '2026-03-05T00:59:00.000Z',
      lastAgentReplyAt: '2026-03-05T01:25:00.000Z',
      updatedAt: '2026-03-05T01:30:00.123456789Z',
      lastVisitorMessageAt: '2026-03-05T01:20:00.000000001Z',
      firstResponseSeconds: 42,
      visitorStatus: 'chatting',
      visitorPresenceSource: 'widget',
      visitorPresenceUpdatedAt: '2026-03-05T01:59:00.5Z',
      visitorLastSeenAt: '2026-03-05T01:59:00.000Z',
      visitorCurrentPage: 'https://shop.example/p/1',
      tags: ['vip', '新客'],
      notes: '老客户',
      vip: true,
      messageCapabilities: { agentPostCloseReply: true },
      ratingScore: 5,
      ratingComment: '很好',
      ratingInvited: true,
      ratingInvitedAt: '2026-03-05T01:40:00.000Z',
      visitorFlagColor: 'red',
      visitorFlagUpdatedAt: '2026-03-05T01:05:00Z',
    });
    expect(item.time).toMatch(/^\d{2}:\d{2}$/);
  });

  it('gives the defaults for an empty record', () => {
    expect(normalizeConversation({}, undefined, NOW)).toEqual({
      channel: 'web',
      internalNotes: undefined,
      lastMessage: '暂无消息',
      ratingInvited: false,
      source: '在线接入',
      status: 'queue',
      time: '刚刚',
      unread: 0,
      vip: false,
      visitor: '访客',
      visitorStatus: '',
    });
  });

  it('takes the visitor record first for presence, avatar, channel and source', () => {
    const item = normalizeConversation(
      { id: 'c-2', visitorId: 'v-2', visitorPresenceSource: 'channel', channel: 'nothing-known' },
      { id: 'v-2', status: 'Online', avatar: 'https://cdn.example/a.png', channel: 'douyin', source: '抖音私信' },
      NOW,
    );
    expect(item).toMatchObject({
      visitorStatus: 'online',
      visitorAvatarUrl: 'https://cdn.example/a.png',
      channel: 'douyin',
      avatarChannel: 'nothing-known',
      source: '抖音私信',
      visitor: '访客 v2',
    });
    expect(item.visitorPresenceSource).toBeUndefined();
  });

  it('names the visitor by a valid identity of the widget style', () => {
    const identity = {
      visitorIdentityVersion: 1,
      visitorIdentityMode: 'random',
      visitorDisplayName: '小红',
      visitorDisplayAvatarUrl: 'https://cdn.example/red.png',
      visitorIdentityStyleId: 's1',
    };
    const item = normalizeConversation(
      { id: 'c-3', widgetStyleId: 's1', visitorCity: '杭州', ...identity },
      undefined,
      NOW,
    );
    expect(item.visitor).toBe('杭州｜小红');
    expect(item.visitorAvatarUrl).toBe('https://cdn.example/red.png');
  });

  it('tells tags not given from an empty list', () => {
    expect(normalizeConversation({ id: 'c' }).tags).toBeUndefined();
    expect(normalizeConversation({ id: 'c', labels: '' }).tags).toEqual([]);
  });

  it('leaves the note timeline unset when the copy carries no note field', () => {
    expect(normalizeConversation({ id: 'c' }).noteTimeline).toBeUndefined();
    expect(normalizeConversation({ id: 'c', noteTimeline: [] }).noteTimeline).toEqual([]);
  });
});

describe('conversation status', () => {
  it.each([
    [{ status: 'active', closedAt: '2026-03-05T01:00:00Z' }, 'closed', true],
    [{ status: 'Ended' }, 'closed', true],
    [{ status: '' }, 'queue', true],
    [{ status: '', assignedAgentId: 'a' }, 'active', true],
    [{ conversationStatus: 'waiting' }, 'queue', true],
    [{ status: 'open' }, 'active', true],
    [{ status: 'archived' }, 'queue', false],
    [{ status: 'transferred', assigned_agent_id: 'a' }, 'active', false],
  ])('%o is %s', (record, status, kept) => {
    expect(normalizeConversationStatus(record)).toBe(status);
    expect(isWorkbenchConversation(record)).toBe(kept);
  });

  it('finds the conversation inside payloads and answers', () => {
    const conversation = { id: 'c' };
    expect(conversationFromPayload({ conversation })).toBe(conversation);
    expect(conversationFromPayload({ data: { conversation } })).toBe(conversation);
    expect(conversationFromPayload({ data: conversation })).toBe(conversation);
    expect(unwrapConversation({ data: conversation })).toEqual({ data: conversation });
  });
});

describe('lastMessageText', () => {
  it.each([
    [{ lastMessage: { summary: '  hi [OK] ' } }, 'hi \u{1F44C}'],
    [{ lastMessage: '<img src="https://cdn.example/a.png">' }, '[图片]'],
    [{ lastMessage: '', lastMessageType: 'audio' }, '[语音]'],
    [{ lastMessage: { content: '', type: 'file' } }, '[文件]'],
    [{ subject: '咨询' }, '咨询'],
    [{}, '暂无消息'],
  ])('%o', (record, text) => {
    expect(lastMessageText(record)).toBe(text);
  });
});

describe('parseTags', () => {
  it.each([
    ['{a,"b"}', ['a', 'b']],
    ['{" a ",",""b,"}', ['a', '"b']],
    ['a，b', ['a', 'b']],
    ['a, ,b', ['a', 'b']],
    ['[]', []],
    ['{}', []],
    ['["x",{"name":"y"}]', ['x', 'y']],
    ['{"items":["p","q"]}', ['p', 'q']],
    [
      [{ label: 'l' }, { text: 't' }, ' ', 3],
      ['l', 't', '3'],
    ],
    [42, []],
  ])('%o', (value, tags) => {
    expect(parseTags(value)).toEqual(tags);
  });
});

describe('normalizeNoteTimeline', () => {
  it('sorts notes by time, keeping the source order on ties', () => {
    const notes = normalizeNoteTimeline({
      internal_notes: [
        { note: 'late', createdAt: '2026-03-05T02:00:00Z' },
        '  early text ',
        { remark: 'also untimed' },
        { agentId: 'a', content: '' },
      ],
    });
    expect(notes.map((note) => [note.id, note.content])).toEqual([
      ['legacy-note-1', 'early text'],
      ['legacy-note-2', 'also untimed'],
      ['legacy-note-0', 'late'],
    ]);
  });

  it('falls back to a text note and to the direct note fields', () => {
    expect(normalizeNoteTimeline({ noteTimeline: 'not json' })).toEqual([{ id: 'legacy-note-0', content: 'not json' }]);
    expect(normalizeNoteTimeline({ noteTimeline: '[]', remark: '备注' })).toEqual([
      { id: 'legacy-note-direct', content: '备注' },
    ]);
  });
});

describe('ratings', () => {
  it('reads a rating from a realtime payload and applies it', () => {
    const rating = parseRating({ conversationId: 'c', data: { rating: { id: 'r', rating: '4', created_at: NOW } } });
    expect(rating).toEqual({
      id: 'r',
      conversationId: 'c',
      score: 4,
      comment: undefined,
      createdAt: '2026-03-05T02:00:00.000Z',
    });
    expect(parseRating({ rating: { id: 'r' } })).toBeUndefined();
    const item = normalizeConversation({ id: 'c', ratingComment: 'old' });
    const rated = applyRating(item, rating!);
    expect(rated).toMatchObject({ ratingId: 'r', ratingScore: 4, ratingComment: 'old' });
    expect([hasRating(item), hasRating(rated), hasRating({ ...item, ratingScore: 0 })]).toEqual([false, true, false]);
  });
});
