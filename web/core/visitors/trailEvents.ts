import { resolveChannel } from '../identity/channelRules';
import { ChannelMeta } from '../tables/channels';
import { eventText } from './eventLookups';
import { textOf } from '../records/readers';

/** A server's visitor trail event, read loosely. */
export type VisitorTimelineEvent = Record<string, unknown>;

/** Ant Design outlined icon names of the trail. */
export type TrailIcon =
  | 'message'
  | 'disconnect'
  | 'customer-service'
  | 'eye'
  | 'send'
  | 'global'
  | 'clock-circle'
  | 'user-add'
  | 'login'
  | 'form'
  | 'file-text';

const EVENT_VIEWS: Readonly<Record<string, readonly [string, TrailIcon]>> = {
  'chat.opened': ['打开聊天窗口', 'message'],
  'chat.closed': ['关闭聊天窗口', 'disconnect'],
  'widget.loaded': ['加载客服组件', 'customer-service'],
  'widget.opened': ['打开客服组件', 'customer-service'],
  'widget.closed': ['关闭客服组件', 'disconnect'],
  'widget.event': ['访客行为', 'eye'],
  'conversation.started': ['发起会话', 'message'],
  'conversation.reopened': ['继续会话', 'message'],
  'conversation.closed': ['结束会话', 'disconnect'],
  'conversation.transfer': ['转接会话', 'customer-service'],
  'conversation.agent.assigned': ['客服接入', 'customer-service'],
  'conversation.agent.transferred': ['客服转出', 'customer-service'],
  'conversation.agent.released': ['释放会话', 'disconnect'],
  'conversation.agent.closed': ['客服结束接待', 'disconnect'],
  'conversation.agent.visitor_closed': ['访客结束接待', 'disconnect'],
  'message.sent': ['发送消息', 'send'],
  'page.view': ['浏览页面', 'global'],
  'page.changed': ['切换页面', 'global'],
  'page.loaded': ['打开页面', 'global'],
  'page.unload': ['离开页面', 'disconnect'],
  'route.changed': ['页面跳转', 'global'],
  'navigation.changed': ['页面跳转', 'global'],
  'visitor.activity': ['访客活跃', 'eye'],
  'visitor.heartbeat': ['在线状态更新', 'clock-circle'],
  'visitor.offline': ['离开页面', 'disconnect'],
  'visitor.contact_captured': ['获取用户信息', 'user-add'],
  'visitor.invite.clicked': ['点击邀请', 'login'],
  'offline.message.created': ['提交留言', 'form'],
  'offline.submitted': ['提交留言', 'form'],
  'ticket.created': ['创建工单', 'file-text'],
  'ticket.status': ['工单状态变更', 'file-text'],
  'ticket.assign': ['工单分配', 'file-text'],
  'ticket.comment': ['工单跟进', 'file-text'],
  'ticket.internal_note': ['工单内部备注', 'file-text'],
  'ticket.update': ['工单更新', 'file-text'],
  'rating.submitted': ['提交评价', 'form'],
};

export const eventNameOf = (event: VisitorTimelineEvent) =>
  textOf(event.eventName) || textOf(event.eventType) || 'widget.event';

export function trailEventView(event: VisitorTimelineEvent): { label: string; icon: TrailIcon } {
  const name = eventNameOf(event);
  const summary = textOf(event.summary);
  const wechat = textOf(event.provider).startsWith('wechat_') || name.startsWith('channel.wechat.');
  if (textOf(event.sourceKind) === 'channel' && wechat) {
    const fallback = textOf(event.channel) === 'mini_program' ? '微信小程序｜渠道事件' : '微信公众号｜渠道事件';
    return { label: summary || fallback, icon: 'message' };
  }
  const known = EVENT_VIEWS[name];
  if (known) return { label: known[0], icon: known[1] };
  if (summary) return { label: summary, icon: 'eye' };
  if (name.startsWith('page.') || name.startsWith('route.')) return { label: '浏览页面', icon: 'global' };
  if (name.startsWith('chat.') || name.startsWith('conversation.')) return { label: '会话操作', icon: 'message' };
  return { label: '访客行为', icon: 'eye' };
}

const joined = (separator: string, ...parts: string[]) => parts.filter(Boolean).join(separator) || undefined;

export function trailEventDetail(event: VisitorTimelineEvent): string | undefined {
  const address = textOf(event.pageUrl) || eventText([event], ['pageUrl', 'currentUrl', 'currentPage', 'url']);
  if (address) return address;
  if (textOf(event.detail)) return textOf(event.detail);
  const name = eventNameOf(event);
  if (name === 'conversation.transfer') {
    const from = textOf(event.fromAgentName) || textOf(event.fromAgentId);
    const to = textOf(event.toAgentName) || textOf(event.toAgentId) || textOf(event.toGroupId);
    return joined(' \u2192 ', from, to);
  }
  if (name.startsWith('conversation.agent.')) {
    return joined(' / ', textOf(event.agentName) || textOf(event.agentId), textOf(event.endReason));
  }
  if (name.startsWith('ticket.')) {
    return (
      textOf(event.title) || textOf(event.content) || textOf(event.toStatus) || textOf(event.toAgentName) || undefined
    );
  }
  if (name.startsWith('offline.')) return textOf(event.content) || undefined;
  return undefined;
}

const eventIdentity = (event: VisitorTimelineEvent) =>
  textOf(event.id) || [event.eventName, event.eventType, event.createdAt, event.pageUrl].map(textOf).join('|');

/** The first list, then what the second adds; an event seen before is not repeated. */
export function mergeTrailEvents(
  firstList: readonly VisitorTimelineEvent[],
  second: readonly VisitorTimelineEvent[],
): VisitorTimelineEvent[] {
  if (!firstList.length) return [...second];
  const seen = new Set<string>();
  return [...firstList, ...second].filter((event) => {
    const key = eventIdentity(event);
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

const SOURCE_TEXTS: Readonly<Record<string, string>> = {
  widget: '网页组件',
  web_widget: '网页组件',
  brisel_widget: '网页组件',
  web: '网页访问',
  h5: 'H5 访问',
  online: '在线接入',
};

/** How a visitor's source reads in the trail. */
export function sourceLabel(source: unknown): string {
  const trimmed = textOf(source);
  if (!trimmed) return '网页组件';
  const known = SOURCE_TEXTS[trimmed.toLowerCase()];
  if (known) return known;
  const channel = resolveChannel(trimmed, { fallback: 'unknown', widgetUsesDevice: false });
  return channel !== 'unknown' ? ChannelMeta[channel].text : trimmed;
}
