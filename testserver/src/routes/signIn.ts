import { randomInt } from 'node:crypto';
import type { Agent } from '../data/types';
import { badRequest, fail, ok, type Reply } from '../envelope';
import type { Router } from '../router';
import type { ServerState } from '../state';
import { answer, bodyOf, clockMs, optionalText, requireText, type Fields } from './access';
import { merchantOf, loginChoiceOf } from './agentProfile';
import { changeStatus } from './agents';

const SMS_RESEND_SECONDS = 60;
const SMS_CODE_TTL_MS = 5 * 60000;
const TICKET_PATTERN = /^[A-Za-z0-9_-]{43}$/;

const wrongCredentials = () => fail(401, '账号或密码错误', 'INVALID_CREDENTIALS');

/** Opens a session for the agent and answers it as the sign-in calls do. */
function signIn(state: ServerState, agent: Agent, body: Fields): Reply {
  const session = state.openSession(agent);
  const deviceId = typeof body.deviceId === 'string' ? body.deviceId : '';
  // The signing-in desktop becomes one of the agent's clients, on line unless the service is limited.
  if (deviceId) {
    const status = agent.status !== 'offline' ? agent.status : agent.serviceAvailable ? 'online' : 'offline';
    changeStatus({ state, agent }, status, 'desktop', deviceId);
  }
  const merchant = merchantOf(state, agent);
  return ok(
    {
      token: session.token,
      accountType: 'agent',
      agentId: agent.id,
      merchantId: agent.merchantId,
      merchantName: merchant?.name ?? '',
      companyName: merchant?.companyName ?? '',
      merchantNo: merchant?.merchantNo ?? '',
      name: agent.name,
      account: agent.account,
      avatarUrl: agent.avatar,
      roleCodes: agent.roleCodes,
      permissions: agent.permissions,
      sessionId: session.sessionId,
      clientGroup: body.clientGroup,
      clientType: body.clientType,
      deviceId,
      serviceAvailable: agent.serviceAvailable,
      memberType: agent.memberType,
      accountLabel: agent.accountLabel,
      isOwner: agent.isOwner,
      ...(agent.isOwner ? { canUseOwnerFeatures: true } : {}),
    },
    '登录成功',
  );
}

/** One account among those the credentials fit: the chosen one, else the only one, else a choice. */
function chooseAccount(state: ServerState, accounts: Agent[], body: Fields): Reply {
  const chosenId = optionalText(body, 'agentId');
  if (chosenId) {
    const chosen = accounts.find((agent) => agent.id === chosenId);
    if (!chosen) return badRequest('所选账号不可用，请重新选择', 'INVALID_ACCOUNT_CHOICE');
    return signIn(state, chosen, body);
  }
  const [only] = accounts;
  if (only && accounts.length === 1) return signIn(state, only, body);
  return ok(
    { requiresSelection: true, choices: accounts.map((agent) => loginChoiceOf(state, agent)) },
    '请选择要登录的客服账号',
  );
}

function passwordLogin(state: ServerState, body: Fields): Reply {
  const account = requireText(body, 'account', '账号').trim();
  const password = requireText(body, 'password', '密码');
  const accounts = state.data.agents.filter(
    (agent) => (agent.account === account || agent.phone === account) && agent.password === password,
  );
  return accounts.length ? chooseAccount(state, accounts, body) : wrongCredentials();
}

function validPhone(body: Fields): string {
  const phone = requireText(body, 'phone', '手机号').trim();
  if (!/^1\d{10}$/.test(phone)) throw badRequest('手机号格式不正确', 'INVALID_PHONE');
  return phone;
}

function sendSms(state: ServerState, body: Fields): Reply {
  const phone = validPhone(body);
  const { runtime } = state.data;
  const now = clockMs(state);
  const last = runtime.smsCodes.get(phone);
  if (last && now - last.sentAt < SMS_RESEND_SECONDS * 1000) {
    return fail(429, '验证码发送过于频繁，请稍后再试', 'SMS_TOO_FREQUENT');
  }
  // Unknown numbers get the same answer, so the send does not tell which numbers have accounts.
  const code = String(randomInt(0, 1000000)).padStart(6, '0');
  if (state.data.agents.some((agent) => agent.phone === phone)) {
    runtime.smsCodes.set(phone, { code, sentAt: now, expiresAt: now + SMS_CODE_TTL_MS });
  }
  return ok(
    { resendAfterSeconds: SMS_RESEND_SECONDS, ...(runtime.smsDevCode ? { devCode: code } : {}) },
    '验证码已发送',
  );
}

function smsLogin(state: ServerState, body: Fields): Reply {
  const phone = validPhone(body);
  const code = requireText(body, 'code', '验证码').trim();
  const sent = state.data.runtime.smsCodes.get(phone);
  if (!sent || sent.code !== code || sent.expiresAt < clockMs(state)) {
    return fail(401, '验证码错误或已过期', 'INVALID_SMS_CODE');
  }
  const accounts = state.data.agents.filter((agent) => agent.phone === phone);
  const reply = chooseAccount(state, accounts, body);
  const signedIn = reply.status === 200 && !(reply.body as { data?: Fields }).data?.requiresSelection;
  if (signedIn) state.data.runtime.smsCodes.delete(phone); // a code signs in once
  return reply;
}

function exchangeTicket(state: ServerState, body: Fields): Reply {
  const ticket = requireText(body, 'loginTicket', '登录凭证');
  if (!TICKET_PATTERN.test(ticket)) return badRequest('登录凭证格式不正确', 'INVALID_LOGIN_TICKET');
  const issued = state.data.runtime.loginTickets.get(ticket);
  state.data.runtime.loginTickets.delete(ticket); // single use, even when it has expired
  const agent =
    issued &&
    issued.expiresAt >= clockMs(state) &&
    state.data.agents.find((candidate) => candidate.id === issued.agentId);
  if (!agent) return fail(401, '登录凭证无效或已过期', 'INVALID_LOGIN_TICKET');
  return signIn(state, agent, body);
}

export function signInRoutes(router: Router): Router {
  return router
    .add('POST', '/api/ondaro/auth/login', (context) => answer(() => passwordLogin(context.state, bodyOf(context))))
    .add('POST', '/api/ondaro/auth/sms/send', (context) => answer(() => sendSms(context.state, bodyOf(context))))
    .add('POST', '/api/ondaro/auth/sms/login', (context) => answer(() => smsLogin(context.state, bodyOf(context))))
    .add('POST', '/api/ondaro/auth/sso/exchange', (context) =>
      answer(() => exchangeTicket(context.state, bodyOf(context))),
    );
}
