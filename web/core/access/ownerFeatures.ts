import type { AgentProfile } from '../api/agentProfile';

/**
 * Whether the agent gets the owner's features (back-office entry, vendor support entry, visitor
 * settings): the server's canUseOwnerFeatures when it says so, else being the owner.
 */
export function isOwnerFeatureEnabled(profile: AgentProfile | null | undefined): boolean {
  if (!profile) return false;
  if (typeof profile.canUseOwnerFeatures === 'boolean') return profile.canUseOwnerFeatures;
  return profile.isOwner === true;
}
