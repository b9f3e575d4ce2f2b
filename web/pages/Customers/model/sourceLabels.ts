import { resolveChannel } from '../../../core/identity/channelRules';
import { ChannelMeta } from '../../../core/tables/channels';
import { trimmedString } from '../../../core/records/readers';

const WIDGET_CODES = new Set(['widget', 'web_widget', 'brisel_widget']);

const SOURCE_LABELS: Readonly<Record<string, string>> = {
  web: '网页访问',
  h5: 'H5 访问',
  online: '在线接入',
};

const PLATFORM_LABELS: Readonly<Record<string, string>> = {
  widget: '网页组件',
  web_widget: '网页组件',
  brisel_widget: '网页组件',
  pc_web: 'PC 网页挂码',
  web: '网页',
  pc: '网页',
  desktop: '网页',
  h5: 'H5',
  mobile: 'H5',
  phone: 'H5',
};

/** The channel text of a code read as channel and source, widgets not decided by device; "" when unknown. */
function channelTextOf(code: string): string {
  const channel = resolveChannel(code, { source: code, widgetUsesDevice: false, fallback: 'unknown' });
  return channel === 'unknown' ? '' : ChannelMeta[channel].text;
}

/** The label of a customer's source text; an empty source is the web widget. */
export function formatSourceLabel(source: unknown): string {
  const text = trimmedString(source);
  if (!text) return '网页组件';
  const lower = text.toLowerCase();
  if (WIDGET_CODES.has(lower)) return '网页组件';
  return SOURCE_LABELS[lower] ?? (channelTextOf(text) || text);
}

export interface PlatformInputs {
  sourcePlatform?: unknown;
  platform?: unknown;
  channel?: unknown;
  device?: unknown;
  userAgent?: unknown;
}

/** The platform a customer came through: its platform code when it has one, else its channel. */
export function platformLabel({ sourcePlatform, platform, channel, device, userAgent }: PlatformInputs): string {
  const code = trimmedString(sourcePlatform) || trimmedString(platform);
  if (code) return PLATFORM_LABELS[code.toLowerCase()] ?? (channelTextOf(code) || code);
  const resolved = resolveChannel(channel, {
    device: trimmedString(device) || null,
    userAgent: trimmedString(userAgent) || null,
    fallback: 'unknown',
  });
  return resolved === 'unknown' ? '' : ChannelMeta[resolved].text;
}
