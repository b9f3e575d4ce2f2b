import type { AgentProfile } from '../../../core/api/agentProfile';
import { resolveAssetUrl } from '../../../core/api/assetUrl';
import { asRecord, firstNonEmptyText, isRecord, stringOf } from '../../../core/records/readers';

export interface ProfileFormValues {
  avatarUrl: string;
  account: string;
  name: string;
  role: string;
  lang: 'zh-CN' | 'en-US';
}

export interface ProfilePatch {
  name: string;
  avatar: string;
  role: string;
}

export const PROFILE_MISMATCH = '账号资料保存结果不匹配，请重新加载';

/** The form's values for an agent; the avatar is the address the page shows. */
export function profileFormOf(
  agent: Partial<Pick<AgentProfile, 'account' | 'avatar' | 'name' | 'role'>> | null,
): Omit<ProfileFormValues, 'lang'> {
  return {
    avatarUrl: resolveAssetUrl(agent?.avatar) ?? '',
    account: agent?.account ?? '',
    name: agent?.name ?? '',
    role: agent?.role ?? '',
  };
}

/**
 * What a profile save answer writes into the session: nothing without data; a mismatch (throws)
 * when the answer names another agent, whose name must not become ours.
 */
export function profilePatchOf(
  data: unknown,
  submitted: Pick<ProfileFormValues, 'name' | 'avatarUrl'>,
  current: AgentProfile | null,
): ProfilePatch | null {
  if (!isRecord(data)) return null;
  const agentData = asRecord(data.agent);
  if (agentData.id !== undefined && agentData.id !== null && String(agentData.id) !== (current?.id ?? '')) {
    throw new Error(PROFILE_MISMATCH);
  }
  const avatarSource =
    firstNonEmptyText(agentData, ['avatarUrl', 'avatar_url']) ||
    firstNonEmptyText(data, ['avatarUrl', 'avatar']) ||
    stringOf(submitted.avatarUrl);
  return {
    name: stringOf(agentData.name) || stringOf(submitted.name) || current?.name || '',
    avatar: resolveAssetUrl(avatarSource) ?? '',
    role: stringOf(agentData.roleName) || stringOf(agentData.role_name) || current?.role || '',
  };
}
