import { earlierToday, isoNanos } from './clock';
import { DEMO_MERCHANT } from './seedAgents';
import type { Dodavavi, Visitor } from './types';

interface VisitorSpec {
  channel: string;
  device: 'mobile' | 'desktop' | 'tablet';
  city: string;
  source: string;
  page: string;
  online?: 'browsing' | 'chatting' | 'idle';
  name?: string;
  contact?: Partial<Pick<Visitor, 'email' | 'phone' | 'wechat'>>;
  searchEngine?: string;
  keyword?: string;
}

const UA: Record<VisitorSpec['device'], string> = {
  mobile: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 Mobile/15E148',
  desktop: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/124.0 Safari/537.36',
  tablet: 'Mozilla/5.0 (iPad; CPU OS 17_4 like Mac OS X) AppleWebKit/605.1.15',
};

const SITE = 'https://shop.velmora.demo';

/** Thirty visitors; the first twelve are on line now, on different channels. */
const SPECS: VisitorSpec[] = [
  {
    channel: 'baidu',
    device: 'desktop',
    city: '上海',
    source: '百度搜索',
    page: '/products/air',
    online: 'chatting',
    name: '张伟',
    contact: { phone: '13900000001' },
    searchEngine: 'baidu',
    keyword: '空气净化器',
  },
  {
    channel: 'wechat',
    device: 'mobile',
    city: '杭州',
    source: '微信',
    page: '/activity/spring',
    online: 'chatting',
    name: '李娜',
    contact: { wechat: 'lina_wx' },
  },
  { channel: 'h5', device: 'mobile', city: '北京', source: '手机网页', page: '/pricing', online: 'browsing' },
  {
    channel: 'douyin',
    device: 'mobile',
    city: '成都',
    source: '抖音',
    page: '/live/0420',
    online: 'chatting',
    name: '抖音用户小鹿',
  },
  {
    channel: 'web',
    device: 'desktop',
    city: '深圳',
    source: '直接访问',
    page: '/support',
    online: 'browsing',
    contact: { email: 'wang@example.cn' },
  },
  { channel: 'kuaishou', device: 'mobile', city: '武汉', source: '快手', page: '/products/fan', online: 'idle' },
  {
    channel: 'redbook',
    device: 'mobile',
    city: '广州',
    source: '小红书',
    page: '/notes/guide',
    online: 'chatting',
    name: '小红薯',
  },
  {
    channel: 'wecom',
    device: 'desktop',
    city: '南京',
    source: '企业微信',
    page: '/b2b',
    online: 'chatting',
    name: '刘强',
    contact: { phone: '13900000008', email: 'liuq@corp.cn' },
  },
  {
    channel: 'bing',
    device: 'desktop',
    city: '苏州',
    source: '必应',
    page: '/blog/filter',
    online: 'browsing',
    searchEngine: 'bing',
    keyword: 'HEPA 滤网',
  },
  {
    channel: 'search360',
    device: 'tablet',
    city: '西安',
    source: '360搜索',
    page: '/products/air',
    online: 'browsing',
    searchEngine: '360',
    keyword: '净化器 推荐',
  },
  {
    channel: 'mini_program',
    device: 'mobile',
    city: '重庆',
    source: '微信小程序',
    page: '/mp/home',
    online: 'chatting',
    name: '周杰',
  },
  { channel: 'zhihu', device: 'desktop', city: '天津', source: '知乎', page: '/compare', online: 'browsing' },
  {
    channel: 'web',
    device: 'desktop',
    city: '上海',
    source: '直接访问',
    page: '/',
    name: '陈静',
    contact: { email: 'chenj@example.cn' },
  },
  {
    channel: 'baidu',
    device: 'mobile',
    city: '长沙',
    source: '百度搜索',
    page: '/products/fan',
    searchEngine: 'baidu',
    keyword: '静音风扇',
  },
  {
    channel: 'wechat',
    device: 'mobile',
    city: '厦门',
    source: '微信',
    page: '/activity/spring',
    name: '林芳',
    contact: { wechat: 'linfang88' },
  },
  { channel: 'h5', device: 'mobile', city: '青岛', source: '手机网页', page: '/pricing' },
  { channel: 'official_account', device: 'mobile', city: '宁波', source: '公众号', page: '/article/12', name: '赵磊' },
  { channel: 'sogou', device: 'desktop', city: '合肥', source: '搜狗', page: '/products/air', searchEngine: 'sogou' },
  { channel: 'tiktok', device: 'mobile', city: '', source: 'TikTok', page: '/global' },
  {
    channel: 'qq',
    device: 'desktop',
    city: '郑州',
    source: 'QQ',
    page: '/support',
    name: '吴昊',
    contact: { phone: '13900000020' },
  },
  { channel: 'weibo', device: 'mobile', city: '济南', source: '微博', page: '/activity/spring' },
  { channel: 'bilibili', device: 'desktop', city: '昆明', source: 'B站', page: '/video/review' },
  {
    channel: 'fixed_link',
    device: 'desktop',
    city: '大连',
    source: '固定咨询链接',
    page: '/contact',
    name: '孙丽',
    contact: { email: 'sunli@example.cn' },
  },
  { channel: 'app', device: 'mobile', city: '福州', source: 'App', page: '/app/home' },
  { channel: 'toutiao', device: 'mobile', city: '沈阳', source: '今日头条', page: '/news/7' },
  { channel: 'alipay', device: 'mobile', city: '哈尔滨', source: '支付宝', page: '/pay' },
  {
    channel: 'google',
    device: 'desktop',
    city: '香港',
    source: 'Google',
    page: '/en',
    searchEngine: 'google',
    keyword: 'air purifier',
  },
  { channel: 'meituan', device: 'mobile', city: '南昌', source: '美团', page: '/store' },
  {
    channel: 'shenma',
    device: 'mobile',
    city: '贵阳',
    source: '神马搜索',
    page: '/products/fan',
    searchEngine: 'shenma',
  },
  { channel: 'quark', device: 'mobile', city: '', source: '夸克', page: '/products/air' },
];

export const visitorId = (index: number) => `v-${3001 + index}`;
export const customerId = (index: number) => `d-${4001 + index}`;

/** Visitors with a name or contact details are also customers. */
const isCustomer = (spec: VisitorSpec) => Boolean(spec.name || spec.contact);

export function seedVisitors(base: number): Visitor[] {
  return SPECS.map((spec, index): Visitor => {
    const firstSeen = base - (index + 1) * 3 * 3600000;
    const lastSeen = spec.online ? earlierToday(base, 0.5) : base - (index + 1) * 45 * 60000;
    const at = (ms: number) => isoNanos(ms, index * 1000 + 7);
    const page = `${SITE}${spec.page}`;
    return {
      id: visitorId(index),
      merchantId: DEMO_MERCHANT.id,
      name: spec.name ?? '',
      channel: spec.channel,
      device: spec.device,
      userAgent: UA[spec.device],
      city: spec.city,
      source: spec.source,
      currentPage: page,
      pageTitle: `Velmora · ${spec.page}`,
      referrer: spec.searchEngine
        ? `https://www.${spec.searchEngine}.com/s?wd=${encodeURIComponent(spec.keyword ?? '')}`
        : '',
      searchEngine: spec.searchEngine ?? '',
      entryKeyword: spec.keyword ?? '',
      email: spec.contact?.email ?? '',
      phone: spec.contact?.phone ?? '',
      wechat: spec.contact?.wechat ?? '',
      remark: index === 0 ? '老客户，关注滤网价格' : '',
      tags: index % 4 === 0 ? ['意向客户'] : [],
      flagColor: index === 1 ? 'orange' : '',
      flagUpdatedAt: index === 1 ? at(base - 3600000) : '',
      online: Boolean(spec.online),
      status: spec.online ?? 'offline',
      lastSeenAt: at(lastSeen),
      createdAt: at(firstSeen),
      updatedAt: at(lastSeen),
      widgetStyleId: index % 3 === 2 ? 'style-corvane' : 'style-default',
      dodavaviId: isCustomer(spec) ? customerId(index) : '',
      displayName: '',
      displayNameUpdatedAt: '',
      pages: [
        { url: `${SITE}/`, title: 'Velmora 首页', at: at(firstSeen) },
        { url: page, title: `Velmora · ${spec.page}`, at: at(lastSeen - 60000) },
      ],
      legacyForm: index % 5 === 4,
    };
  });
}

export function seedCustomers(visitors: Visitor[]): Dodavavi[] {
  return visitors
    .filter((visitor) => visitor.dodavaviId)
    .map((visitor, index) => ({
      id: visitor.dodavaviId,
      merchantId: visitor.merchantId,
      visitorId: visitor.id,
      name: visitor.name,
      email: visitor.email,
      phone: visitor.phone,
      wechat: visitor.wechat,
      company: index % 2 === 0 ? '' : `${visitor.city}示范贸易有限公司`,
      city: visitor.city,
      source: visitor.source,
      tags: visitor.tags,
      remark: visitor.remark,
      createdAt: visitor.createdAt,
      lastContactAt: visitor.lastSeenAt,
      lastSeenAt: visitor.lastSeenAt,
    }));
}
