import type { AgentProfile } from '../api/agentProfile';
import type { ApiResult } from '../api/apiError';
import type { LoginChoice, LoginResult } from '../api/client';
import { saveSession } from './localSession';
import { buildLoginSession, loginChoiceError } from './loginProfile';
import type { SessionCore } from './sessionCore';

export const MISSING_CREDENTIALS = '请输入账号和密码';
export const MISSING_SMS_CODE = '请输入手机号和验证码';
export const INVALID_TICKET = '客服端登录凭证无效，请重新进入';

/** Stores the session of a successful answer and opens the realtime connection for it. */
function completeLogin(core: SessionCore, data: LoginResult | undefined, account: string): AgentProfile {
  const { token, profile } = buildLoginSession(data, account);
  saveSession(token, profile);
  core.adopt(token, profile);
  if (profile.status !== 'offline') core.deps.socket.connect();
  return profile;
}

function completeUnlessChoice(core: SessionCore, result: ApiResult<LoginResult>, account: string): AgentProfile {
  const choice = loginChoiceError(result.data, result.message);
  if (choice) throw choice;
  return completeLogin(core, result.data, account);
}

export function createSignIn(core: SessionCore) {
  const { api } = core.deps;
  return {
    async login(account: string, password: string, rememberLogin: boolean, choice?: LoginChoice | null) {
      if (!account.trim() || !password) throw new Error(MISSING_CREDENTIALS);
      const result = await api.login(account, password, rememberLogin, choice);
      return completeUnlessChoice(core, result, account);
    },
    async loginWithSms(phone: string, code: string, choice?: LoginChoice | null) {
      if (!phone.trim() || !code.trim()) throw new Error(MISSING_SMS_CODE);
      const result = await api.smsLogin(phone, code, choice);
      return completeUnlessChoice(core, result, phone);
    },
    async loginWithSsoTicket(ticket: string) {
      if (!ticket.trim()) throw new Error(INVALID_TICKET);
      const result = await api.exchangeSsoTicket(ticket);
      const account = typeof result.data?.account === 'string' ? result.data.account : '';
      return completeLogin(core, result.data, account);
    },
  };
}
