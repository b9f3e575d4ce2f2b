import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AgentProfile } from '../api/agentProfile';
import type { AgentIdentity } from '../api/client';
import { agentAvatarUrl, defaultAgentAvatar } from './agentAvatar';
import { effectiveAgentStatus, presenceDevice, type PresenceEntry } from './agentStatusRules';
import { mergeIdentity, sameMergedFields } from './identityMerge';
import { AgentLoginChoiceRequired, buildLoginSession, loginChoiceError } from './loginProfile';
import { signedOutModalTitle } from './signedOutModal';

const API = 'https://api.example.cn';
const avatarFile = (url: string) => /agent-(\d{3})\.webp$/.exec(url)?.[1];

beforeEach(() => {
  vi.stubEnv('VITE_ONDARO_API_BASE_URL', API);
  localStorage.setItem('agent-desktop-device-id', 'desktop-here');
});
afterEach(() => {
  vi.unstubAllEnvs();
  localStorage.clear();
});

describe('default agent avatar', () => {
  it.each([
    ['no identity fields', {}],
    ['only blanks', { merchantId: ' ', account: '', id: '  ', name: '' }],
  ])('%s hashes "agent" to number 3', (_name, source) => {
    expect(defaultAgentAvatar(source)).toBe(`${API}/uploads/system/default-agent-avatars/agent-003.webp`);
  });

  it('stays the same for the same agent and takes agentId when there is no id', () => {
    const byId = defaultAgentAvatar({ merchantId: 'm-1', id: 'a-1', name: '林晓' });
    expect(defaultAgentAvatar({ merchantId: 'm-1', agentId: 'a-1', name: '林晓' })).toBe(byId);
    expect(Number(avatarFile(byId))).toBeGreaterThanOrEqual(1);
    expect(Number(avatarFile(byId))).toBeLessThanOrEqual(20);
  });

  it.each([
    ['relative avatar made absolute', { avatar: '/uploads/a.png' }, `${API}/uploads/a.png`],
    [
      'avatarUrl wins over avatar',
      { avatarUrl: 'https://cdn.example.cn/x.png', avatar: '/b.png' },
      'https://cdn.example.cn/x.png',
    ],
    ['no avatar: the default one', { id: 'a-1' }, 'default'],
  ])('%s', (_name, source, expected) => {
    expect(agentAvatarUrl(source)).toBe(expected === 'default' ? defaultAgentAvatar(source) : expected);
  });
});

describe('sign-in answer', () => {
  const answer = (extra: Record<string, unknown> = {}) => ({
    token: ' tok-1 ',
    accountType: 'agent',
    agentId: ' a-1 ',
    merchantId: ' m-1 ',
    sessionId: 's-1',
    roleCodes: ['leader', 'agent'],
    ...extra,
  });

  it('builds the profile field by field, in order', () => {
    const { token, profile } = buildLoginSession(
      answer({ name: '林晓', account: 'lin', merchantName: '演示', canUseOwnerFeatures: false, isOwner: 'true' }),
      'typed',
    );
    expect(token).toBe('tok-1');
    expect(Object.keys(profile)).toEqual([
      'id',
      'merchantId',
      'merchantName',
      'name',
      'account',
      'avatar',
      'role',
      'roleCodes',
      'status',
      'device',
      'sessionId',
      'realtimeDisabled',
      'isOwner',
      'canUseOwnerFeatures',
      'mobilePushWithDesktop',
    ]);
    expect(profile).toMatchObject({
      id: 'a-1',
      merchantId: 'm-1',
      name: '林晓',
      account: 'lin',
      role: 'leader',
      status: 'online',
      device: 'desktop',
      realtimeDisabled: false,
      isOwner: false,
      canUseOwnerFeatures: false,
      mobilePushWithDesktop: false,
    });
    expect(profile.avatar).toBe(defaultAgentAvatar(profile));
  });

  it.each([
    ['the account when there is no name', { account: 'lin' }, 'lin', 'lin'],
    ['the default name, never the typed account', {}, '客服坐席', 'typed'],
  ])('name: %s', (_name, extra, name, account) => {
    expect(buildLoginSession(answer(extra), 'typed').profile).toMatchObject({ name, account });
  });

  it('signs an unavailable account in offline with realtime off', () => {
    expect(buildLoginSession(answer({ serviceAvailable: false, roleCodes: [] }), '').profile).toMatchObject({
      status: 'offline',
      realtimeDisabled: true,
      role: '客服坐席',
    });
  });

  it.each([
    ['no token', { token: ' ' }, '登录未完成，请重新登录'],
    ['another account type', { accountType: 'admin' }, '登录未完成，请重新登录'],
    ['no agent id', { agentId: '' }, '客服账号信息不完整，请联系管理员'],
    ['no merchant id', { merchantId: ' ' }, '客服账号信息不完整，请联系管理员'],
  ])('fails with %s', (_name, extra, message) => {
    expect(() => buildLoginSession(answer(extra), 'typed')).toThrow(message);
  });

  it.each([
    [
      'a selection asked for, even with a token',
      { requiresSelection: true, token: 't', choices: [{ agentId: 'a-1' }] },
      true,
    ],
    ['choices without a token', { choices: [{ agentId: 'a-1' }] }, true],
    ['neither token nor choices', {}, false],
    ['a token', { token: 't' }, false],
  ])('account choice: %s', (_name, data, asked) => {
    const error = loginChoiceError(data, '请选择');
    expect(error instanceof AgentLoginChoiceRequired).toBe(asked);
    if (error) expect([error.name, error.message]).toEqual(['AgentLoginChoiceRequired', '请选择']);
  });

  it('names the choice with its default text when the answer has none', () => {
    expect(new AgentLoginChoiceRequired([]).message).toBe('请选择要登录的客服账号');
  });
});

describe('status of a presence entry', () => {
  const here = (status: string) => ({ clientType: 'desktop', deviceId: 'desktop-here', status });
  it.each<[string, PresenceEntry, string, string]>([
    ['busy entry, this desktop offline', { status: 'busy', clients: [here('offline')] }, 'away', 'online'],
    ['offline entry whatever its clients say', { status: 'offline', clients: [here('busy')] }, 'online', 'offline'],
    ['online entry, this desktop away', { status: 'online', clients: [here('away')] }, 'offline', 'away'],
    [
      'another desktop is ignored',
      { status: 'busy', clients: [{ ...here('away'), deviceId: 'other' }] },
      'away',
      'online',
    ],
    ['desktopStatus when this desktop is not listed', { status: 'online', desktopStatus: 'busy' }, 'offline', 'busy'],
    ['no status, desktop busy', { clients: [here('busy')] }, 'away', 'busy'],
    ['no status, nothing known', { status: 'ONLINE' }, 'away', 'away'],
  ])('%s', (_name, entry, fallback, expected) => {
    expect(effectiveAgentStatus(entry, fallback as 'away')).toBe(expected);
  });

  it.each<[string, PresenceEntry, string]>([
    ['a mobile client away, no mobileStatus', { clients: [{ clientType: 'mobile', status: 'away' }] }, 'mobile'],
    ['mobileStatus offline alone', { mobileStatus: 'offline' }, 'desktop'],
    ['mobileStatus online', { mobileStatus: 'online' }, 'mobile'],
    ['only an offline mobile client', { clients: [{ clientType: 'mobile', status: 'offline' }] }, 'desktop'],
  ])('device: %s', (_name, entry, expected) => {
    expect(presenceDevice(entry)).toBe(expected);
  });
});

describe('identity merge', () => {
  const profile: AgentProfile = {
    id: 'a-1',
    merchantId: 'm-1',
    name: '林晓',
    account: 'lin',
    avatar: `${API}/a.png`,
    role: '客服',
    device: 'desktop',
    status: 'busy',
    memberType: 'member',
    accountLabel: '子账号',
    isOwner: true,
    canUseOwnerFeatures: true,
    mobilePushWithDesktop: true,
  };
  const identity = (extra: Partial<AgentIdentity>): Partial<AgentIdentity> => ({
    agentId: 'a-1',
    merchantId: 'm-1',
    ...extra,
  });

  it.each<[string, Partial<AgentIdentity>, boolean, Partial<AgentProfile>, (keyof AgentProfile)[]]>([
    [
      'empty texts keep the old values',
      identity({ name: ' ', account: '', roleName: '' }),
      false,
      { name: '林晓', account: 'lin', role: '客服' },
      [],
    ],
    [
      'non-empty texts win, trimmed',
      identity({ name: ' 林 ', loginAccount: 'l2', roleName: '组长' }),
      false,
      { name: '林', account: 'l2', role: '组长' },
      [],
    ],
    [
      'missing member type and label are removed',
      identity({}),
      false,
      { isOwner: false, mobilePushWithDesktop: false },
      ['memberType', 'accountLabel', 'canUseOwnerFeatures'],
    ],
    [
      'owner flags as answered',
      identity({ isOwner: true, canUseOwnerFeatures: false }),
      false,
      { isOwner: true, canUseOwnerFeatures: false },
      [],
    ],
    [
      'a save in between keeps the local flag',
      identity({ mobilePushWithDesktop: false }),
      true,
      { mobilePushWithDesktop: true },
      [],
    ],
    ['an avatar path becomes absolute', identity({ avatarUrl: '/b.png' }), false, { avatar: `${API}/b.png` }, []],
  ])('%s', (_name, answer, keepFlag, expected, removed) => {
    const merged = mergeIdentity(profile, answer, keepFlag);
    expect(merged).toMatchObject({ ...expected, status: 'busy', device: 'desktop' });
    for (const key of removed) expect(merged).not.toHaveProperty(key);
  });

  it('sees no change when the answer repeats the profile', () => {
    const answer = identity({
      name: '林晓',
      account: 'lin',
      roleName: '客服',
      memberType: 'member',
      accountLabel: '子账号',
      isOwner: true,
      canUseOwnerFeatures: true,
      mobilePushWithDesktop: true,
    });
    expect(sameMergedFields(profile, mergeIdentity(profile, answer, false))).toBe(true);
  });
});

describe('signed-out notice title', () => {
  it.each([
    ['账号已在其他设备登录，当前设备已下线', '当前账号已被挤下线'],
    ['您已在其他地方登录', '当前账号已被挤下线'],
    ['账号已被管理员强制下线，请重新登录', '当前账号已被强制下线'],
    ['已被强制下线', '当前账号已被强制下线'],
    ['身份验证已过期，请重新登录', '登录状态已失效'],
  ])('%s', (message, title) => expect(signedOutModalTitle(message)).toBe(title));
});
