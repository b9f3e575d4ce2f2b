import type { ReactElement } from 'react';
import type { Option } from './statusTables';

export const CHANNEL_IDS = [
  'h5',
  'web',
  'fixed_link',
  'app',
  'baidu',
  'search360',
  'sogou',
  'shenma',
  'bing',
  'google',
  'yahoo',
  'duckduckgo',
  'yandex',
  'youdao',
  'quark',
  'tencent_ads',
  'oceanengine',
  'wechat',
  'official_account',
  'mini_program',
  'wecom',
  'qq',
  'alipay',
  'weibo',
  'zhihu',
  'bilibili',
  'toutiao',
  'tiktok',
  'redbook',
  'douyin',
  'kuaishou',
  'meituan',
  'unknown',
] as const;

export type ChannelId = (typeof CHANNEL_IDS)[number];

const CHANNEL_TEXTS: Record<ChannelId, string> = {
  h5: '手机网页',
  web: '网页',
  fixed_link: '固定咨询链接',
  app: 'App WebView',
  baidu: '百度',
  search360: '360搜索',
  sogou: '搜狗',
  shenma: '神马',
  bing: '必应',
  google: 'Google',
  yahoo: 'Yahoo',
  duckduckgo: 'DuckDuckGo',
  yandex: 'Yandex',
  youdao: '有道',
  quark: '夸克',
  tencent_ads: '腾讯广告',
  oceanengine: '巨量引擎',
  wechat: '微信',
  official_account: '微信公众号',
  mini_program: '微信小程序',
  wecom: '企业微信',
  qq: 'QQ',
  alipay: '支付宝',
  weibo: '微博',
  zhihu: '知乎',
  bilibili: 'B站',
  toutiao: '今日头条',
  tiktok: 'TikTok',
  redbook: '小红书',
  douyin: '抖音',
  kuaishou: '快手',
  meituan: '美团',
  unknown: '未知',
};

// Served as files, not inlined: every chunk that reads the table would otherwise carry all 33.
const iconFiles = import.meta.glob<string>('./channel-icons/*.{png,svg}', {
  eager: true,
  query: '?no-inline',
  import: 'default',
});

function iconOf(id: ChannelId): string {
  return iconFiles[`./channel-icons/${id}.png`] ?? iconFiles[`./channel-icons/${id}.svg`] ?? '';
}

export interface ChannelInfo {
  /** The channel's round mark at list size. */
  icon: ReactElement;
  /** Address of the mark's picture, also used larger as a visitor's fallback avatar. */
  iconUrl: string;
  text: string;
}

/** A decorative mark: the channel's name always stands beside it. */
const ICON_STYLE = {
  width: 12,
  height: 12,
  display: 'block',
  flex: 'none',
  objectFit: 'contain',
  borderRadius: '50%',
} as const;

function channelIcon(url: string): ReactElement {
  return <img src={url} alt="" aria-hidden="true" draggable={false} style={ICON_STYLE} />;
}

export const ChannelMeta: Readonly<Record<ChannelId, ChannelInfo>> = Object.fromEntries(
  CHANNEL_IDS.map((id) => [id, { icon: channelIcon(iconOf(id)), iconUrl: iconOf(id), text: CHANNEL_TEXTS[id] }]),
) as Record<ChannelId, ChannelInfo>;

export function isChannelId(value: string): value is ChannelId {
  return (CHANNEL_IDS as readonly string[]).includes(value);
}

export const ChannelFilterOptions: readonly Option[] = [
  { label: '全部渠道', value: 'all' },
  ...CHANNEL_IDS.filter((id) => id !== 'unknown').map((id) => ({ label: CHANNEL_TEXTS[id], value: id })),
];

/** The platforms whose marks stand in for a visitor's missing avatar: "wechat" to "meituan". */
export const AvatarPlatformChannels: readonly ChannelId[] = CHANNEL_IDS.slice(
  CHANNEL_IDS.indexOf('wechat'),
  CHANNEL_IDS.indexOf('meituan') + 1,
);
