import { STATUS_LABELS } from '../desktopPort/shellSeam';

export interface Option<V extends string = string> {
  label: string;
  value: V;
}

export type AgentStatus = 'online' | 'busy' | 'away' | 'offline';

export interface AgentStatusInfo {
  text: string;
  color: string;
  dot: 'success' | 'warning' | 'default';
}

export const AgentStatusMeta: Readonly<Record<AgentStatus, AgentStatusInfo>> = {
  online: { text: STATUS_LABELS.online, color: '#31D0AA', dot: 'success' },
  busy: { text: STATUS_LABELS.busy, color: '#FF9500', dot: 'warning' },
  away: { text: STATUS_LABELS.away, color: '#FF3B30', dot: 'default' },
  offline: { text: STATUS_LABELS.offline, color: '#9CA3AF', dot: 'default' },
};

/** The agents page filters by every status but away. */
export const AgentStatusFilterOptions: readonly Option[] = [
  { label: '全部', value: 'all' },
  ...(['online', 'busy', 'offline'] as const).map((value) => ({ label: AgentStatusMeta[value].text, value })),
];

export interface TagInfo {
  text: string;
  color: string;
}

export type VisitorState = 'browsing' | 'chatting' | 'idle';

export const VisitorStateMeta: Readonly<Record<VisitorState, TagInfo>> = {
  browsing: { color: 'blue', text: '浏览中' },
  chatting: { color: 'green', text: '会话中' },
  idle: { color: 'default', text: '空闲' },
};

export const VisitorStateFilterOptions: readonly Option[] = [
  { label: '全部状态', value: 'all' },
  ...Object.entries(VisitorStateMeta).map(([value, meta]) => ({ label: meta.text, value })),
];

export type OfflineMessageStatus = 'unread' | 'read' | 'replied';

export const OfflineMessageStatusMeta: Readonly<Record<OfflineMessageStatus, TagInfo>> = {
  unread: { text: '待处理', color: 'orange' },
  read: { text: '已处理', color: 'green' },
  replied: { text: '已处理', color: 'green' },
};

/** The filter values name groups: "pending" is "unread", "processed" every other status. */
export const OfflineMessageFilterOptions: readonly Option[] = [
  { label: '全部', value: 'all' },
  { label: '待处理', value: 'pending' },
  { label: '已处理', value: 'processed' },
];

export type TicketDisplayStatus = 'open' | 'processing' | 'closed';

export const TicketStatusMeta: Readonly<Record<TicketDisplayStatus, TagInfo>> = {
  open: { text: '待处理', color: 'orange' },
  processing: { text: '处理中', color: 'blue' },
  closed: { text: '已处理', color: 'green' },
};

export const TicketStatusFilterOptions: readonly Option[] = [
  { label: '全部', value: 'all' },
  { label: '待处理', value: 'open' },
  { label: '处理中', value: 'processing' },
  { label: '已处理', value: 'closed' },
];
