import type { LoginChoice } from '../../../core/api/client';
import { trimmedString } from '../../../core/records/readers';

export type AccountKind = 'owner' | 'member' | 'unknown';

/** Owner or member: the explicit flag first, then the member type, the account label and the role name. */
export function accountKind(choice: LoginChoice): AccountKind {
  if (typeof choice.isOwner === 'boolean') return choice.isOwner ? 'owner' : 'member';
  const memberType = trimmedString(choice.memberType).toLowerCase();
  if (memberType === 'owner' || memberType === 'member') return memberType;
  const label = trimmedString(choice.accountLabel);
  if (label === '主账号' || label === '主账户') return 'owner';
  if (label === '子账号' || label === '子账户') return 'member';
  if (trimmedString(choice.roleName) === '主账号客服') return 'owner';
  return 'unknown';
}

export const KIND_LABELS: Readonly<Record<AccountKind, string>> = {
  owner: '主账号',
  member: '子账号',
  unknown: '客服账号',
};

/** Owners first; otherwise the server's order stands. */
export function orderLoginChoices(choices: readonly LoginChoice[]): LoginChoice[] {
  const owners = choices.filter((choice) => accountKind(choice) === 'owner');
  const others = choices.filter((choice) => accountKind(choice) !== 'owner');
  return [...owners, ...others];
}

export function choiceKey(choice: LoginChoice, position: number): string {
  const parts = [choice.accountId, choice.merchantId, choice.agentId].filter(
    (part): part is string => typeof part === 'string' && part !== '',
  );
  return parts.length ? parts.join(':') : `choice-${position}`;
}

/** What a card shows of its account. */
export function choiceTexts(choice: LoginChoice) {
  const kind = accountKind(choice);
  const merchantName = trimmedString(choice.merchantName) || '未命名商户';
  return {
    kind,
    kindLabel: KIND_LABELS[kind],
    merchantName,
    agentName: trimmedString(choice.name) || trimmedString(choice.roleName) || '客服坐席',
    loginAccount: trimmedString(choice.loginAccount) || '-',
    subtitle: trimmedString(choice.subtitle),
    limited: choice.serviceAvailable === false,
    accessibleName: `以${KIND_LABELS[kind]}进入${merchantName}`,
  };
}

/** The ids that the chosen card sends back with the next sign-in. */
export function choiceSelection(choice: LoginChoice): LoginChoice {
  return { accountId: choice.accountId, merchantId: choice.merchantId, agentId: choice.agentId };
}
