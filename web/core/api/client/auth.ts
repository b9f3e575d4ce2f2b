import { OndaroApiError, type ApiResult } from '../apiError';
import { request } from '../request';
import { getDeviceId } from '../../text/deviceId';
import { normalizeAgentIdentity, type AgentIdentity } from './agentIdentity';
import { json } from './commandFirst';
import { API } from './paths';
import { shareIdentityRead } from './routing';
import type { AnyRecord } from '../../records/readers';

/** One account that the credentials may enter; sent back when the agent chose it. */
export interface LoginChoice {
  accountId?: string;
  merchantId?: string;
  agentId?: string;
  merchantName?: string;
  name?: string;
  roleName?: string;
  loginAccount?: string;
  subtitle?: string;
  isOwner?: boolean;
  memberType?: string;
  accountLabel?: string;
  serviceAvailable?: boolean;
}

/** The data of a sign-in answer; the session store reads it. */
export type LoginResult = AnyRecord & { token?: string; requiresSelection?: boolean; choices?: LoginChoice[] };

export interface SmsCodeReply {
  resendAfterSeconds?: number;
  devCode?: string;
}

/** What every sign-in carries about this installation. */
function clientFields() {
  return { clientGroup: 'desktop', clientType: 'desktop', deviceId: getDeviceId() };
}

/** The chosen account's keys, or no keys at all without a choice. */
function choiceFields(choice?: LoginChoice | null) {
  if (!choice) return {};
  return { accountId: choice.accountId, merchantId: choice.merchantId, agentId: choice.agentId };
}

export function login(
  account: string,
  password: string,
  rememberLogin: boolean,
  choice?: LoginChoice | null,
): Promise<ApiResult<LoginResult>> {
  return request<LoginResult>(
    `${API}/auth/login`,
    json('POST', { account, password, rememberLogin, ...choiceFields(choice), ...clientFields() }),
  );
}

export function sendLoginSms(phone: string): Promise<ApiResult<SmsCodeReply>> {
  return request<SmsCodeReply>(`${API}/auth/sms/send`, json('POST', { phone }));
}

export function smsLogin(phone: string, code: string, choice?: LoginChoice | null): Promise<ApiResult<LoginResult>> {
  return request<LoginResult>(
    `${API}/auth/sms/login`,
    json('POST', { phone, code, ...choiceFields(choice), ...clientFields() }),
  );
}

export function exchangeSsoTicket(ticket: string): Promise<ApiResult<LoginResult>> {
  return request<LoginResult>(`${API}/auth/sso/exchange`, json('POST', { loginTicket: ticket, ...clientFields() }));
}

export function createMerchantAdminLoginTicket(): Promise<ApiResult<{ loginTicket?: string }>> {
  return request(`${API}/sass-admin/login-ticket`, { method: 'POST' });
}

/** The periodic identity check; the mobile path answers for servers without the first one. */
export function getCurrentAgentIdentity(): Promise<ApiResult<AgentIdentity>> {
  return shareIdentityRead(async () => {
    let result: ApiResult;
    try {
      result = await request(`${API}/auth/me`);
    } catch (error) {
      if (!(error instanceof OndaroApiError) || error.status !== 404) throw error;
      result = await request('/api/agentMobile/auth/me');
    }
    return { ...result, data: normalizeAgentIdentity(result.data) };
  });
}
