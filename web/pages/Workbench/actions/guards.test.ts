// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { ConversationItem, WorkbenchTab } from '../model/conversationTypes';
import { normalizeConversation } from '../model/normalizeConversation';
import { AGENT_ID, NOW } from '../model/fixtures';
import { actRefusal, claimRefusal, closeRefusal, keptTarget, ratingRefusal, transferTargets } from './guards';

const SEEN_NOW = new Date(NOW - 10_000).toISOString();
const SEEN_LONG_AGO = new Date(NOW - 5 * 60_000).toISOString();

function conversation(fields: Record<string, unknown> = {}): ConversationItem {
  return normalizeConversation(
    {
      id: 'c-1',
      status: 'active',
      visitorId: 'v-1',
      visitorName: '张三',
      assignedAgentId: AGENT_ID,
      visitorStatus: 'online',
      visitorLastSeenAt: SEEN_NOW,
      ...fields,
    },
    undefined,
    NOW,
  );
}

const online = { id: AGENT_ID, status: 'online' };

describe('closeRefusal', () => {
  it.each<[string, Record<string, unknown>, WorkbenchTab, typeof online, string | undefined]>([
    ['own active conversation', {}, 'mine', online, undefined],
    [
      'visitor offline does not matter',
      { visitorStatus: 'offline', visitorLastSeenAt: SEEN_LONG_AGO },
      'mine',
      online,
      undefined,
    ],
    ['recent tab', {}, 'recent', online, '最近会话为只读记录，不能结束会话'],
    ['closed', { status: 'closed' }, 'mine', online, '会话已结束，只能查看轨迹和聊天记录'],
    ['queued', { status: 'queue' }, 'queue', online, '会话已结束，只能查看轨迹和聊天记录'],
    [
      'agent offline',
      {},
      'mine',
      { id: AGENT_ID, status: 'offline' },
      '当前客服处于离线状态，请先切换为在线、忙碌或离开',
    ],
    [
      'agent status missing',
      {},
      'mine',
      { id: AGENT_ID, status: '' },
      '当前客服处于离线状态，请先切换为在线、忙碌或离开',
    ],
    ['agent id missing', {}, 'mine', { id: '', status: 'busy' }, '缺少当前客服身份，不能发送消息'],
    ['assigned to someone else', { assignedAgentId: 'agent-2' }, 'mine', online, '当前会话未分配给你，不能结束'],
  ])('%s', (_name, fields, tab, actor, expected) => {
    expect(closeRefusal(conversation(fields), tab, actor)).toBe(expected);
  });
});

describe('claimRefusal', () => {
  it.each<[string, Record<string, unknown>, WorkbenchTab, string | undefined]>([
    ['queued with the visitor online', { status: 'queue' }, 'queue', undefined],
    ['recent tab', { status: 'queue' }, 'recent', '最近会话为只读记录，不能接入会话'],
    ['not queued', {}, 'mine', '当前会话不在排队中'],
    [
      'visitor gone offline',
      { status: 'queue', visitorStatus: 'offline', visitorLastSeenAt: SEEN_LONG_AGO },
      'queue',
      '访客离线，不能接入会话',
    ],
    [
      'visitor last seen beyond 90 s',
      { status: 'queue', visitorLastSeenAt: SEEN_LONG_AGO },
      'queue',
      '访客离线，不能接入会话',
    ],
  ])('%s', (_name, fields, tab, expected) => {
    expect(claimRefusal(conversation(fields), tab, NOW)).toBe(expected);
  });
});

describe('actRefusal', () => {
  it.each<[string, Record<string, unknown>, WorkbenchTab, string | undefined]>([
    ['active with the visitor online', {}, 'mine', undefined],
    ['recent tab', {}, 'recent', '最近会话为只读记录，不能执行会话操作'],
    ['closed', { status: 'closed' }, 'mine', '会话已结束，只能查看轨迹和聊天记录'],
    [
      'visitor offline',
      { visitorStatus: 'offline', visitorLastSeenAt: SEEN_LONG_AGO },
      'mine',
      '访客离线，只能查看轨迹和聊天记录',
    ],
    ['visitor blocked', { visitorStatus: 'blocked' }, 'mine', '访客已拉黑，只能查看轨迹和聊天记录'],
  ])('%s', (_name, fields, tab, expected) => {
    expect(actRefusal(conversation(fields), tab, NOW)).toBe(expected);
  });
});

describe('ratingRefusal', () => {
  it.each<[string, Record<string, unknown>, ReturnType<typeof ratingRefusal>]>([
    ['may invite', {}, undefined],
    ['already rated', { ratingScore: 5 }, { text: '本次会话已评价，不能重复邀评', final: true }],
    [
      'channel without invitations',
      { messageCapabilities: { ratingInvite: false } },
      { text: '当前渠道暂不支持评价邀请', final: false },
    ],
    ['already invited', { ratingInvitedAt: SEEN_NOW }, { text: '本次会话已发送评价邀请，不能重复邀评', final: true }],
  ])('%s', (_name, fields, expected) => {
    expect(ratingRefusal(conversation(fields))).toEqual(expected);
  });
});

describe('transfer targets', () => {
  const agents = [
    { id: AGENT_ID, name: '我', status: 'online' },
    { id: 'a-2', name: '小李', team: '售后', status: 'busy' },
    { id: 'a-3', name: '小赵', status: 'offline' },
    { id: 'a-4', name: '小周', status: 'away' },
    { name: '无编号', status: 'online' },
  ];

  it('offers colleagues who are not offline, in the store order', () => {
    expect(transferTargets(agents, AGENT_ID)).toEqual([
      { label: '小李 · 售后', value: 'a-2' },
      { label: '小周 · 客服', value: 'a-4' },
    ]);
  });

  it.each<[string | undefined, string | undefined]>([
    ['a-4', 'a-4'],
    ['a-3', 'a-2'],
    [undefined, 'a-2'],
  ])('keeps %s as %s', (chosen, kept) => {
    expect(keptTarget(transferTargets(agents, AGENT_ID), chosen)).toBe(kept);
    expect(keptTarget([], chosen)).toBeUndefined();
  });
});
