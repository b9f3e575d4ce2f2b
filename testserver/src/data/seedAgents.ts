import type { Agent, Merchant } from './types';

/** Demo sign-in password of every seeded agent; the test server is for local use only. */
export const DEMO_PASSWORD = process.env.VELMORA_TESTSERVER_DEMO_PASSWORD ?? 'velmora-demo';

export const DEMO_MERCHANT: Merchant = {
  id: 'm-1001',
  name: 'Velmora演示商户',
  companyName: '维尔莫拉科技（演示）',
  merchantNo: 'VM1001',
};

const OWNER_PERMISSIONS: string[] = [];
const MEMBER_PERMISSIONS = ['dodavavi:ticket:create', 'dodavavi:ticket:comment'];

function agent(id: string, account: string, phone: string, name: string, extra: Partial<Agent> = {}): Agent {
  return {
    id,
    merchantId: DEMO_MERCHANT.id,
    account,
    phone,
    password: DEMO_PASSWORD,
    name,
    avatar: '',
    role: 'agent',
    roleName: '客服',
    roleCodes: ['agent'],
    permissions: [],
    status: 'offline',
    isOwner: false,
    memberType: 'member',
    accountLabel: '子账号',
    team: '售前组',
    email: `${account}@velmora.demo`,
    serviceAvailable: true,
    capacity: 8,
    mobilePushWithDesktop: false,
    clients: [],
    settings: {},
    ...extra,
  };
}

/**
 * The merchant's agents: the owner and members in every status. "王磊" has two accounts on one
 * phone number and one login, so signing in with either asks which account to enter.
 */
export function seedAgents(): Agent[] {
  return [
    agent('a-1001', 'owner01', '13800000001', '林晓', {
      role: 'owner',
      roleName: '商户管理员',
      roleCodes: ['owner'],
      permissions: OWNER_PERMISSIONS,
      status: 'online',
      isOwner: true,
      memberType: 'owner',
      accountLabel: '主账号',
      team: '管理组',
      avatar: '/uploads/system/default-avatars/avatar-001.webp',
      clients: [{ clientType: 'mobile', deviceId: 'mobile-a1001', status: 'online' }],
    }),
    agent('a-1002', 'agent02', '13800000002', '周宁', {
      status: 'busy',
      clients: [{ clientType: 'desktop', deviceId: 'desktop-a1002', status: 'busy' }],
    }),
    agent('a-1003', 'agent03', '13800000003', '陈默', {
      permissions: ['dodavavi:ticket:create'],
      status: 'away',
      team: '售后组',
      avatar: '/uploads/demo/avatar-chenmo.svg',
      clients: [{ clientType: 'desktop', deviceId: 'desktop-a1003', status: 'away' }],
    }),
    agent('a-1004', 'agent04', '13800000004', '赵敏', { permissions: MEMBER_PERMISSIONS, team: '售后组' }),
    agent('a-1005', 'wanglei', '13800000005', '王磊', { permissions: MEMBER_PERMISSIONS }),
    agent('a-1006', 'wanglei', '13800000005', '王磊', {
      roleName: '客服组长',
      roleCodes: ['agent', 'leader'],
      team: '售后组',
      serviceAvailable: false,
    }),
  ];
}
