// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { AgentProfile } from '../../../core/api/agentProfile';
import { resolveAssetUrl } from '../../../core/api/assetUrl';
import { PROFILE_MISMATCH, profilePatchOf } from './profileSave';

const current: AgentProfile = { id: 'a-1', merchantId: 'm-1', name: '林晓', role: '客服', device: 'desktop' };
const submitted = { name: '林晓晓', avatarUrl: '/uploads/files/u1/me.png' };

describe('profile save answer', () => {
  it.each<[string, unknown, { name: string; avatar: string | undefined; role: string } | null]>([
    ['no data', undefined, null],
    ['no agent record', {}, { name: '林晓晓', avatar: resolveAssetUrl(submitted.avatarUrl), role: '客服' }],
    [
      'the agent record first',
      { agent: { id: 'a-1', name: '服务端名', avatarUrl: '/a.png', roleName: '组长' }, avatarUrl: '/b.png' },
      { name: '服务端名', avatar: resolveAssetUrl('/a.png'), role: '组长' },
    ],
    [
      'snake case and the data fields next',
      { agent: { avatar_url: '', role_name: '主管' }, avatar: '/c.png' },
      { name: '林晓晓', avatar: resolveAssetUrl('/c.png'), role: '主管' },
    ],
  ])('%s', (_case, data, patch) => {
    const result = profilePatchOf(data, submitted, current);
    expect(result && { ...result, avatar: result.avatar || undefined }).toEqual(patch);
  });

  it('falls back to the current name when neither answer nor form has one', () => {
    expect(profilePatchOf({}, { name: '', avatarUrl: '' }, current)).toEqual({
      name: '林晓',
      avatar: '',
      role: '客服',
    });
  });

  it.each([{ agent: { id: 'a-2', name: '周宁' } }, { agent: { id: 7 } }])(
    'refuses an answer about another agent: %j',
    (data) => {
      expect(() => profilePatchOf(data, submitted, current)).toThrow(PROFILE_MISMATCH);
    },
  );
});
