// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { AgentProfile } from '../api/agentProfile';
import { hasPermission, isOwnerFeatureEnabled } from '.';

const profile = (extra: Partial<AgentProfile> = {}): AgentProfile => ({
  id: 'a-1',
  merchantId: 'm-1',
  name: '林晓',
  device: 'desktop',
  ...extra,
});

describe('owner features', () => {
  it.each<[string, AgentProfile | null, boolean]>([
    ['canUseOwnerFeatures false wins over isOwner', profile({ canUseOwnerFeatures: false, isOwner: true }), false],
    ['canUseOwnerFeatures true without isOwner', profile({ canUseOwnerFeatures: true, isOwner: false }), true],
    ['the owner without the flag', profile({ isOwner: true }), true],
    ['"true" as text is not the owner', profile({ isOwner: 'true' as unknown as boolean }), false],
    ['1 is not the owner', profile({ isOwner: 1 as unknown as boolean }), false],
    ['no profile', null, false],
  ])('%s', (_name, value, expected) => expect(isOwnerFeatureEnabled(value)).toBe(expected));
});

describe('hasPermission', () => {
  it.each([
    [[], 'dodavavi:ticket:assign', true],
    [undefined, 'anything', true],
    [['*'], 'dodavavi:ticket:assign', true],
    [['dodavavi:*'], 'dodavavi:ticket:assign', true],
    [['customer:*'], 'dodavavi:ticket:create', true],
    [['customer:*'], 'dodavavi:ticket:assign', true],
    [['customer:ticket:*'], 'dodavavi:ticket:comment', true],
    [['customer:ticket:create'], 'dodavavi:ticket:create', true],
    [['customer:ticket:create'], 'dodavavi:ticket:assign', false],
    [['customer:*'], 'agents:manage', false],
    [['dodavavi:ticket:create'], 'dodavavi:ticket:assign', false],
    [['dodavavi:ticket:create'], 'dodavavi:ticket:create', true],
    [['dodavavi:ticket:create'], '', true],
  ])('%o grants %s: %s', (permissions, permission, granted) => {
    expect(hasPermission(permission, profile({ permissions }))).toBe(granted);
  });
});
