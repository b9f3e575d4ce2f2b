// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { ConversationItem } from '../model/conversationTypes';
import { normalizeConversation } from '../model/normalizeConversation';
import { applyProfileMemo, profileMemoKeys, rememberProfile, type ProfileMemo } from './profileMemo';
import type { DodavaviProfile } from './profileTypes';

const AT = (minute: number) => `2026-03-05T02:${String(minute).padStart(2, '0')}:00.000Z`;

describe('profile memo keys', () => {
  it.each<[string, DodavaviProfile, string[]]>([
    ['customer and visitor', { dodavaviId: 'd-1', visitorId: 'v-1' }, ['legacy:customer:d-1', 'legacy:visitor:v-1']],
    ['visitor only', { visitorId: 'v-1' }, ['legacy:visitor:v-1']],
    ['identity style', { visitorId: 'v-1', visitorIdentityStyleId: 's-9' }, ['s-9:visitor:v-1']],
    ['no ids', { name: '访客' }, []],
  ])('%s', (_, profile, keys) => {
    expect(profileMemoKeys(profile)).toEqual(keys);
  });
});

const remembered: DodavaviProfile = {
  visitorId: 'v-1',
  dodavaviId: 'd-1',
  name: '王经理',
  avatarUrl: 'https://cdn.example/v-1.png',
  currentPage: 'https://shop.example/p/9',
  status: 'offline',
  lastSeenAt: AT(30),
};

const row = (fields: Partial<ConversationItem>): ConversationItem => ({
  ...normalizeConversation({ id: 'c-1', visitorId: 'v-1', visitorName: '访客甲', status: 'active' }),
  visitorStatus: 'online',
  visitorLastSeenAt: AT(10),
  ...fields,
});

describe('applyProfileMemo', () => {
  const memo: ProfileMemo = new Map();
  rememberProfile(memo, remembered);

  it.each<[string, Partial<ConversationItem>, Partial<ConversationItem>]>([
    [
      'a reload with the older name keeps the memo name, avatar, page and newer presence',
      {},
      {
        visitor: '王经理',
        visitorAvatarUrl: 'https://cdn.example/v-1.png',
        visitorCurrentPage: 'https://shop.example/p/9',
        visitorStatus: 'offline',
        visitorLastSeenAt: AT(30),
      },
    ],
    [
      'a newer presence of the row stays',
      { visitorLastSeenAt: AT(50) },
      { visitor: '王经理', visitorStatus: 'online', visitorLastSeenAt: AT(50) },
    ],
    [
      'another visitor of the customer takes the name, not the presence',
      { visitorId: 'v-2', dodavaviId: 'd-1' },
      { visitor: '王经理', visitorStatus: 'online', visitorLastSeenAt: AT(10) },
    ],
    ['another visitor is untouched', { visitorId: 'v-3' }, { visitor: '访客甲', visitorStatus: 'online' }],
    ['another identity style is untouched', { widgetStyleId: 's-2' }, { visitor: '访客甲' }],
  ])('%s', (_, fields, expected) => {
    expect(applyProfileMemo(memo, row(fields))).toMatchObject(expected);
  });

  it('gives back the very row when the memo changes nothing', () => {
    const unrelated = row({ visitorId: 'v-3' });
    expect(applyProfileMemo(memo, unrelated)).toBe(unrelated);
  });
});

describe('rememberProfile', () => {
  it('keeps the newer presence of the stored entry under both keys', () => {
    const memo: ProfileMemo = new Map();
    rememberProfile(memo, remembered);
    rememberProfile(memo, { ...remembered, name: '王总', status: 'online', lastSeenAt: AT(5) });
    for (const key of profileMemoKeys(remembered)) {
      expect(memo.get(key)).toMatchObject({ name: '王总', status: 'offline', lastSeenAt: AT(30) });
    }
  });
});
