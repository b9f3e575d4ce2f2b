/** The demo data set the test server starts with; every test may reset to it. */
export interface Merchant {
  id: string;
  name: string;
  companyName: string;
  merchantNo: string;
}

export interface Agent {
  id: string;
  merchantId: string;
  account: string;
  phone: string;
  password: string;
  name: string;
  avatar: string;
  role: string;
  roleCodes: string[];
  permissions: string[];
  status: 'online' | 'busy' | 'away' | 'offline';
  isOwner: boolean;
}

export interface SeedData {
  merchants: Merchant[];
  agents: Agent[];
}

/** Demo sign-in password of every seeded agent; the test server is for local use only. */
export const DEMO_PASSWORD = process.env.VELMORA_TESTSERVER_DEMO_PASSWORD ?? 'velmora-demo';

export function seedData(): SeedData {
  const merchant: Merchant = {
    id: 'm-1001',
    name: 'Velmora演示商户',
    companyName: '维尔莫拉科技（演示）',
    merchantNo: 'VM1001',
  };
  const agent = (id: string, account: string, phone: string, name: string, extra: Partial<Agent> = {}): Agent => ({
    id,
    merchantId: merchant.id,
    account,
    phone,
    password: DEMO_PASSWORD,
    name,
    avatar: '',
    role: 'agent',
    roleCodes: ['agent'],
    permissions: [],
    status: 'offline',
    isOwner: false,
    ...extra,
  });
  return {
    merchants: [merchant],
    agents: [
      agent('a-1001', 'owner01', '13800000001', '林晓', { role: 'owner', roleCodes: ['owner'], isOwner: true }),
      agent('a-1002', 'agent02', '13800000002', '周宁'),
      agent('a-1003', 'agent03', '13800000003', '陈默', { permissions: ['dodavavi:ticket:create'] }),
    ],
  };
}
