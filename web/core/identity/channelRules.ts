import { isChannelId, type ChannelId } from '../tables/channels';
import { ChannelAliases } from './channelAliases';

export interface ResolveChannelOptions {
  source?: unknown;
  fallback?: ChannelId;
  widgetUsesDevice?: boolean;
  device?: string | null;
  userAgent?: string | null;
}

const asKey = (value: unknown) => (value === null || value === undefined ? '' : String(value)).trim().toLowerCase();

/** Turns a raw channel or source text into one of the channel ids. */
export function resolveChannel(channel: unknown, options: ResolveChannelOptions = {}): ChannelId {
  const c = asKey(channel);
  const s = asKey(options.source);
  if (options.widgetUsesDevice !== false && (c === 'widget' || s === 'widget')) {
    return channelByDevice(options.device, options.userAgent);
  }
  const alias = ChannelAliases.get(c) ?? ChannelAliases.get(s);
  if (alias) return alias;
  if (!c && !s && (options.device || options.userAgent)) return channelByDevice(options.device, options.userAgent);
  if (isChannelId(c)) return c;
  return options.fallback ?? 'unknown';
}

const MOBILE_HINTS = ['mobile', 'iphone', 'android', 'tablet', 'ipad', 'phone', 'h5', 'wap', '手机', '平板'];

export function channelByDevice(device?: string | null, userAgent?: string | null): 'h5' | 'web' {
  const text = `${device ?? ''} ${userAgent ?? ''}`.toLowerCase();
  return MOBILE_HINTS.some((hint) => text.includes(hint)) ? 'h5' : 'web';
}

export function deviceLabel(device?: string | null, userAgent?: string | null): string {
  const d = (device ?? '').trim().toLowerCase();
  if (d === 'mobile' || d === 'phone') return '手机';
  if (d === 'tablet' || d === 'pad') return '平板';
  if (d === 'desktop' || d === 'pc' || d === 'computer') return '电脑';
  const agent = userAgent ?? '';
  if (/iphone|android.*mobile|mobile/i.test(agent)) return '手机';
  if (/ipad|tablet|android/i.test(agent)) return '平板';
  return d ? (device ?? '').trim() : '电脑';
}
