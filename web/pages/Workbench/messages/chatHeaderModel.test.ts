// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { ConversationItem } from '../model/conversationTypes';
import { normalizeConversation } from '../model/normalizeConversation';
import { headerFlags, moreMenuKeys, ratingButton, slaLabel, type HeaderContext } from './chatHeaderModel';

const NOW = Date.parse('2026-03-05T02:00:00.000Z');
const SEEN_NOW = '2026-03-05T01:59:30Z';
const SEEN_LONG_AGO = '2026-03-05T01:00:00Z';

function conversation(fields: Record<string, unknown> = {}): ConversationItem {
  return normalizeConversation(
    {
      id: 'c-1',
      status: 'active',
      visitorId: 'v-1',
      assignedAgentId: 'a-1',
      visitorName: '访客甲',
      visitorStatus: 'chatting',
      visitorLastSeenAt: SEEN_NOW,
      startedAt: '2026-03-05T01:58:00Z',
      ...fields,
    },
    undefined,
    NOW,
  );
}

const mine: HeaderContext = {
  readOnly: false,
  replyOnly: false,
  interactionPending: false,
  canReplyToVisitor: true,
  presenceNow: NOW,
};
const recent: HeaderContext = { ...mine, readOnly: true, replyOnly: true, canReplyToVisitor: false };

describe('headerFlags', () => {
  it.each<[string, Record<string, unknown>, Partial<HeaderContext>, Partial<ReturnType<typeof headerFlags>>]>([
    ['active and online', {}, {}, { canAct: true, canEnd: true, canClaim: false, stateLabel: '会话中' }],
    [
      'active, visitor gone for an hour: may end, not act',
      { visitorLastSeenAt: SEEN_LONG_AGO, visitorStatus: 'offline' },
      {},
      { canAct: false, canEnd: true, restricted: true, stateLabel: '访客离线' },
    ],
    ['queued and online', { status: 'queue' }, {}, { canClaim: true, canAct: false, stateLabel: '排队待接入' }],
    ['while the selection settles', {}, { interactionPending: true }, { canAct: false, canEnd: false }],
    [
      'closed in 聊天: read-only history, muted',
      { status: 'closed' },
      { readOnly: true, canReplyToVisitor: false },
      { stateLabel: '只读历史', muted: true, restricted: true, canEnd: false },
    ],
    [
      'closed in 最近: not muted by its status alone',
      { status: 'closed' },
      recent,
      { stateLabel: '只读历史', muted: false },
    ],
    ['blacklisted visitor', { visitorStatus: 'Blacklisted ' }, {}, { blocked: true, stateLabel: '访客离线' }],
  ])('%s', (_name, fields, context, expected) => {
    expect(headerFlags(conversation(fields), { ...mine, ...context })).toMatchObject(expected);
  });
});

describe('ratingButton', () => {
  it.each<[string, Record<string, unknown>, ReturnType<typeof ratingButton>]>([
    ['not rated yet', {}, { label: '邀评', tooltip: undefined, allowed: true }],
    ['rated', { ratingScore: 4 }, { label: '已评价', tooltip: '本次会话已评价，不能重复邀评', allowed: false }],
    [
      'invited',
      { ratingInvitedAt: SEEN_NOW },
      { label: '已邀评', tooltip: '本次会话已发送评价邀请，不能重复邀评', allowed: false },
    ],
    [
      'the channel cannot invite, though rated',
      { ratingScore: 4, messageCapabilities: { ratingInvite: false } },
      { label: '已评价', tooltip: '当前渠道暂不支持评价邀请', allowed: false },
    ],
  ])('%s', (_name, fields, expected) => {
    expect(ratingButton(conversation(fields))).toEqual(expected);
  });
});

describe('moreMenuKeys', () => {
  const all = { canViewVisitorTrail: true, canManageNotes: true, canCreateTicket: true };
  it.each<[string, Record<string, unknown>, HeaderContext, typeof all, string[]]>([
    ['open conversation', {}, mine, all, ['trail', 'ticket', 'remark', 'divider', 'block']],
    ['read-only', { status: 'closed' }, recent, all, ['trail', 'remark']],
    [
      'visitor offline: no ticket',
      { visitorLastSeenAt: SEEN_LONG_AGO, visitorStatus: 'offline' },
      mine,
      all,
      ['trail', 'remark', 'divider', 'block'],
    ],
    [
      'another agent’s conversation without ticket rights',
      {},
      mine,
      { ...all, canManageNotes: false, canCreateTicket: false },
      ['trail', 'divider', 'block'],
    ],
  ])('%s', (_name, fields, context, input, expected) => {
    const item = conversation(fields);
    expect(moreMenuKeys(headerFlags(item, context), context, input)).toEqual(expected);
  });
});

describe('slaLabel', () => {
  it.each<[string, Record<string, unknown>, string]>([
    ['queued for two minutes', { status: 'queue' }, '等待 2m'],
    ['with a first response', { firstResponseSeconds: 42 }, '首响 42s'],
    ['without one', {}, '会话 2m'],
    ['closed', { status: 'closed' }, '已结束'],
    ['visitor offline', { visitorLastSeenAt: SEEN_LONG_AGO, visitorStatus: 'offline' }, '访客离线'],
  ])('%s', (_name, fields, expected) => {
    expect(slaLabel(conversation(fields), NOW)).toBe(expected);
  });
});
