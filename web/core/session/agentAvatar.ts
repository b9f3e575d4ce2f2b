import type { AgentProfile } from '../api/agentProfile';
import { resolveAssetUrl } from '../api/assetUrl';

const DEFAULT_AVATAR_COUNT = 20;
const DEFAULT_AVATAR_DIR = '/uploads/system/default-agent-avatars';

/** The fields an avatar is worked out from; a profile or a sign-in answer. */
export interface AvatarSource {
  merchantId?: unknown;
  account?: unknown;
  id?: unknown;
  agentId?: unknown;
  name?: unknown;
  avatar?: unknown;
  avatarUrl?: unknown;
}

function text(value: unknown): string {
  return value === undefined || value === null ? '' : String(value).trim();
}

function fnv1a(value: string): number {
  let hash = 2166136261;
  for (let i = 0; i < value.length; i += 1) hash = Math.imul(hash ^ value.charCodeAt(i), 16777619) >>> 0;
  return hash;
}

/** One of the server's default avatars, always the same for the same agent. */
export function defaultAgentAvatar(source: AvatarSource): string {
  const parts = [source.merchantId, source.account, text(source.id) || source.agentId, source.name].map(text);
  const seed = parts.filter(Boolean).join('\u0000') || 'agent';
  const number = String((fnv1a(seed) % DEFAULT_AVATAR_COUNT) + 1).padStart(3, '0');
  return resolveAssetUrl(`${DEFAULT_AVATAR_DIR}/agent-${number}.webp`) ?? '';
}

/** The avatar to show: the agent's own, made absolute, else the default one. */
export function agentAvatarUrl(source: AvatarSource): string {
  const own = text(source.avatarUrl) || text(source.avatar);
  return resolveAssetUrl(own) ?? defaultAgentAvatar(source);
}

export function withAgentAvatar(profile: AgentProfile | null): AgentProfile | null {
  return profile ? { ...profile, avatar: agentAvatarUrl(profile) } : null;
}
