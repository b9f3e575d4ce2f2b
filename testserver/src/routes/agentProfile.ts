import type { Agent } from '../data/types';
import type { ServerState } from '../state';

export function merchantOf(state: ServerState, agent: Agent) {
  return state.data.merchants.find((candidate) => candidate.id === agent.merchantId);
}

/** The agent record as the identity operations answer it. */
export function agentProfileOf(state: ServerState, agent: Agent, sessionId: string) {
  const merchant = merchantOf(state, agent);
  return {
    id: agent.id,
    agentId: agent.id,
    merchantId: agent.merchantId,
    merchantName: merchant?.name ?? '',
    companyName: merchant?.companyName ?? '',
    merchantNo: merchant?.merchantNo ?? '',
    name: agent.name,
    account: agent.account,
    loginAccount: agent.account,
    avatar: agent.avatar,
    role: agent.role,
    roleName: agent.roleName,
    roleCodes: agent.roleCodes,
    permissions: agent.permissions,
    status: agent.status,
    sessionId,
    isOwner: agent.isOwner,
    memberType: agent.memberType,
    accountLabel: agent.accountLabel,
    mobilePushWithDesktop: agent.mobilePushWithDesktop,
  };
}

/** The older mobile identity answer: the merchant nested, the account under loginAccount. */
export function mobileIdentityOf(state: ServerState, agent: Agent) {
  const merchant = merchantOf(state, agent);
  return {
    agentId: agent.id,
    loginAccount: agent.account,
    name: agent.name,
    avatarUrl: agent.avatar,
    roleName: agent.roleName,
    memberType: agent.memberType,
    accountLabel: agent.accountLabel,
    isOwner: agent.isOwner,
    mobilePushWithDesktop: agent.mobilePushWithDesktop,
    status: agent.status,
    merchant: merchant && {
      id: merchant.id,
      name: merchant.name,
      companyName: merchant.companyName,
      merchantNo: merchant.merchantNo,
    },
  };
}

/** One account the credentials may enter, as the login page shows it. */
export function loginChoiceOf(state: ServerState, agent: Agent) {
  return {
    accountId: `acc-${agent.id}`,
    merchantId: agent.merchantId,
    agentId: agent.id,
    merchantName: merchantOf(state, agent)?.name ?? '',
    name: agent.name,
    roleName: agent.roleName,
    loginAccount: agent.account,
    subtitle: agent.team,
    isOwner: agent.isOwner,
    memberType: agent.memberType,
    accountLabel: agent.accountLabel,
    serviceAvailable: agent.serviceAvailable,
  };
}
