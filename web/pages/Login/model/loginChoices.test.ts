// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { LoginChoice } from '../../../core/api/client';
import { accountKind, choiceKey, choiceTexts, orderLoginChoices } from './loginChoices';

describe('accountKind', () => {
  it.each<[string, LoginChoice, string]>([
    ['the boolean over the label', { isOwner: false, accountLabel: '主账号' }, 'member'],
    ['an owner member type in capitals with blanks', { memberType: ' OWNER ' }, 'owner'],
    ['a member type', { memberType: 'member', accountLabel: '主账号' }, 'member'],
    ['the label 主账户', { accountLabel: '主账户' }, 'owner'],
    ['the label 子账户', { accountLabel: ' 子账户 ' }, 'member'],
    ['the role 主账号客服', { roleName: '主账号客服' }, 'owner'],
    ['nothing', {}, 'unknown'],
  ])('reads %s', (_case, choice, kind) => {
    expect(accountKind(choice)).toBe(kind);
  });
});

describe('orderLoginChoices', () => {
  it('puts owners first and keeps the order otherwise', () => {
    const choices: LoginChoice[] = [
      { merchantName: 'A', memberType: 'member' },
      { merchantName: 'B', isOwner: true },
      { merchantName: 'C' },
      { merchantName: 'D', accountLabel: '主账号' },
    ];
    expect(orderLoginChoices(choices).map((choice) => choice.merchantName)).toEqual(['B', 'D', 'A', 'C']);
  });
});

describe('choiceKey', () => {
  it.each<[LoginChoice, number, string]>([
    [{ accountId: 'u1', merchantId: 'm1', agentId: 'a1' }, 0, 'u1:m1:a1'],
    [{ merchantId: 'm1', agentId: 'a1' }, 3, 'm1:a1'],
    [{}, 2, 'choice-2'],
  ])('of %j at %i is %s', (choice, position, key) => {
    expect(choiceKey(choice, position)).toBe(key);
  });
});

describe('choiceTexts', () => {
  it('fills the card from the choice', () => {
    expect(
      choiceTexts({ merchantName: '演示商户', roleName: '客服组长', loginAccount: 'wanglei', isOwner: true }),
    ).toEqual({
      kind: 'owner',
      kindLabel: '主账号',
      merchantName: '演示商户',
      agentName: '客服组长',
      loginAccount: 'wanglei',
      subtitle: '',
      limited: false,
      accessibleName: '以主账号进入演示商户',
    });
  });

  it('falls back for an empty choice', () => {
    expect(choiceTexts({ serviceAvailable: false })).toMatchObject({
      kindLabel: '客服账号',
      merchantName: '未命名商户',
      agentName: '客服坐席',
      loginAccount: '-',
      limited: true,
      accessibleName: '以客服账号进入未命名商户',
    });
  });
});
