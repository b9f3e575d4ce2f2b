import { asRecord, firstVisibleText } from '../../records/readers';

/** The identity check's answer, normalised. */
export interface AgentIdentity {
  agentId: string;
  id: string;
  merchantId: string;
  loginAccount: string;
  account: string;
  name: string;
  avatarUrl: string;
  roleName: string;
  memberType: string;
  accountLabel: string;
  isOwner: boolean;
  canUseOwnerFeatures?: boolean;
  mobilePushWithDesktop: boolean;
  status: string;
  merchantName: string;
  companyName: string;
  merchantNo: string;
}

export function normalizeAgentIdentity(data: unknown): AgentIdentity {
  const record = asRecord(data);
  const merchant = asRecord(record.merchant);
  const text = (...keys: string[]) => firstVisibleText(record, keys);
  const agentId = text('agentId', 'id');
  const identity: AgentIdentity = {
    agentId,
    id: text('id') || agentId,
    merchantId: text('merchantId') || firstVisibleText(merchant, ['id']),
    loginAccount: text('loginAccount', 'account'),
    account: text('account', 'loginAccount'),
    name: text('name'),
    avatarUrl: text('avatarUrl', 'avatar'),
    roleName: text('roleName'),
    memberType: text('memberType'),
    accountLabel: text('accountLabel'),
    isOwner: record.isOwner === true,
    mobilePushWithDesktop: record.mobilePushWithDesktop === true,
    status: text('status'),
    merchantName: text('merchantName') || firstVisibleText(merchant, ['name']),
    companyName: text('companyName') || firstVisibleText(merchant, ['companyName']),
    merchantNo: text('merchantNo') || firstVisibleText(merchant, ['merchantNo']),
  };
  if (typeof record.canUseOwnerFeatures === 'boolean') identity.canUseOwnerFeatures = record.canUseOwnerFeatures;
  return identity;
}
