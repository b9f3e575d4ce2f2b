import type { AgentProfile } from '../api/agentProfile';
import type { LoginChoice, LoginResult } from '../api/client';
import { withAgentAvatar } from './agentAvatar';
import { firstTrimmedString, trimmedString } from '../records/readers';

export const SIGN_IN_INCOMPLETE = '登录未完成，请重新登录';
export const ACCOUNT_INCOMPLETE = '客服账号信息不完整，请联系管理员';
export const CHOICE_REQUIRED = '请选择要登录的客服账号';
const DEFAULT_AGENT_NAME = '客服坐席';

/** The server asks the agent to pick one of several accounts before signing in. */
export class AgentLoginChoiceRequired extends Error {
  override readonly name = 'AgentLoginChoiceRequired';
  readonly choices: LoginChoice[];

  constructor(choices: LoginChoice[], message = '') {
    super(message || CHOICE_REQUIRED);
    this.choices = choices;
  }
}

/** A sign-in answer that is no session yet: a choice is asked for, or only choices came back. */
export function loginChoiceError(data: LoginResult | undefined, message: string): AgentLoginChoiceRequired | null {
  const choices = Array.isArray(data?.choices) ? data.choices : [];
  const token = typeof data?.token === 'string' ? data.token.trim() : '';
  if (data?.requiresSelection || (!token && choices.length > 0)) return new AgentLoginChoiceRequired(choices, message);
  return null;
}

export interface LoginSession {
  token: string;
  profile: AgentProfile;
}

/** Fields passed on as the server sent them; a value of another type is left out. */
function passOn(data: LoginResult, keys: string[], is: (value: unknown) => boolean): Partial<AgentProfile> {
  const fields: Record<string, unknown> = {};
  for (const key of keys) if (is(data[key])) fields[key] = data[key];
  return fields as Partial<AgentProfile>;
}

const isString = (value: unknown) => typeof value === 'string';
const isList = (value: unknown) => Array.isArray(value);
const isBoolean = (value: unknown) => typeof value === 'boolean';

/** The session of a successful sign-in answer; throws the texts the login page shows. */
export function buildLoginSession(data: LoginResult | undefined, typedAccount: string): LoginSession {
  const answer: LoginResult = data ?? {};
  const token = trimmedString(answer.token);
  if (!token || answer.accountType !== 'agent') throw new Error(SIGN_IN_INCOMPLETE);
  const id = trimmedString(answer.agentId);
  const merchantId = trimmedString(answer.merchantId);
  if (!id || !merchantId) throw new Error(ACCOUNT_INCOMPLETE);
  const available = answer.serviceAvailable !== false;
  const roleCodes = Array.isArray(answer.roleCodes) ? answer.roleCodes : [];

  const profile: AgentProfile = {
    id,
    merchantId,
    ...passOn(answer, ['merchantName', 'companyName', 'merchantNo'], isString),
    name: firstTrimmedString(answer.name, answer.account) || DEFAULT_AGENT_NAME,
    account: trimmedString(answer.account) || typedAccount,
    avatar: firstTrimmedString(answer.avatarUrl, answer.avatar),
    role: trimmedString(roleCodes[0]) || DEFAULT_AGENT_NAME,
    ...passOn(answer, ['roleCodes', 'permissions'], isList),
    status: available ? 'online' : 'offline',
    device: 'desktop',
    ...passOn(answer, ['sessionId', 'clientGroup', 'clientType', 'deviceId'], isString),
    realtimeDisabled: !available,
    ...passOn(answer, ['memberType', 'accountLabel'], isString),
    isOwner: answer.isOwner === true,
    ...passOn(answer, ['canUseOwnerFeatures'], isBoolean),
    mobilePushWithDesktop: false,
  };
  return { token, profile: withAgentAvatar(profile) as AgentProfile };
}
