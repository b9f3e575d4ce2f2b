import type { AgentProfile } from '../api/agentProfile';
import { resolveAssetUrl } from '../api/assetUrl';
import type { AgentIdentity } from '../api/client';
import { withAgentAvatar } from './agentAvatar';
import { trimmedString } from '../records/readers';

/** The profile fields that the identity check keeps in step with the server. */
export const MERGED_FIELDS = [
  'merchantName',
  'companyName',
  'merchantNo',
  'name',
  'account',
  'avatar',
  'role',
  'memberType',
  'accountLabel',
  'isOwner',
  'canUseOwnerFeatures',
  'mobilePushWithDesktop',
] as const;

/** The agent the answer names: its agent id (else id) and merchant id, trimmed. */
export function identityIds(identity: Partial<AgentIdentity> | undefined): { agentId: string; merchantId: string } {
  return {
    agentId: trimmedString(identity?.agentId) || trimmedString(identity?.id),
    merchantId: trimmedString(identity?.merchantId),
  };
}

function keepOrTake(previous: string | undefined, next: unknown): string | undefined {
  return trimmedString(next) || previous;
}

function setOrRemove<K extends keyof AgentProfile>(
  profile: AgentProfile,
  key: K,
  value: AgentProfile[K] | undefined,
): void {
  if (value === undefined || value === '') delete profile[key];
  else profile[key] = value;
}

/**
 * The profile with the identity answer laid over it. Status and device never come from here;
 * `keepMobilePush` keeps the local flag when a save of it started during the request.
 */
export function mergeIdentity(
  profile: AgentProfile,
  identity: Partial<AgentIdentity>,
  keepMobilePush: boolean,
): AgentProfile {
  const merged: AgentProfile = {
    ...profile,
    merchantName: keepOrTake(profile.merchantName, identity.merchantName),
    companyName: keepOrTake(profile.companyName, identity.companyName),
    merchantNo: keepOrTake(profile.merchantNo, identity.merchantNo),
    name: keepOrTake(profile.name, identity.name) ?? '',
    account: keepOrTake(profile.account, trimmedString(identity.account) || identity.loginAccount),
    avatar: resolveAssetUrl(trimmedString(identity.avatarUrl)) ?? profile.avatar,
    role: keepOrTake(profile.role, identity.roleName),
    isOwner: identity.isOwner === true,
    mobilePushWithDesktop: keepMobilePush ? profile.mobilePushWithDesktop : identity.mobilePushWithDesktop === true,
  };
  for (const key of ['merchantName', 'companyName', 'merchantNo', 'account', 'role'] as const) {
    if (merged[key] === undefined) delete merged[key];
  }
  setOrRemove(merged, 'memberType', trimmedString(identity.memberType));
  setOrRemove(merged, 'accountLabel', trimmedString(identity.accountLabel));
  setOrRemove(
    merged,
    'canUseOwnerFeatures',
    typeof identity.canUseOwnerFeatures === 'boolean' ? identity.canUseOwnerFeatures : undefined,
  );
  return withAgentAvatar(merged) as AgentProfile;
}

export function sameMergedFields(a: AgentProfile, b: AgentProfile): boolean {
  return MERGED_FIELDS.every((key) => Object.is(a[key], b[key]));
}
