import { resolveAssetUrl } from '../../../core/api/assetUrl';
import { resolveChannel } from '../../../core/identity/channelRules';
import { applyVisitorIdentity, type VisitorIdentity } from '../../../core/identity/visitorIdentity';
import {
  asRecord,
  firstNonEmpty,
  firstPresent,
  firstVisibleText,
  isRecord,
  type AnyRecord,
  untrimmedTextOf,
} from '../../../core/records/readers';
import type { ChannelId } from '../../../core/tables/channels';
import { htmlToText } from '../../../core/text/richText';
import { formatDateTime, formatDuration, toMillis, type DateInput } from '../../../core/text/time';

export type ServiceHistoryStatus = 'closed' | 'transferred' | 'timeout';

/** One past conversation of a customer, as its service history shows it. */
export interface ServiceHistoryEntry extends Partial<VisitorIdentity> {
  id: string;
  widgetStyleId?: string;
  visitorId?: string;
  visitor: string;
  visitorAvatarUrl?: string;
  agentId?: string;
  agent: string;
  agentAvatarUrl?: string;
  channel: ChannelId;
  startTime: number;
  startedAt: string;
  duration: string;
  rating?: number | string;
  status: ServiceHistoryStatus;
  result: string;
}

export interface AgentSummary {
  name: string;
  avatarUrl?: string;
}

export type AgentMap = ReadonlyMap<string, AgentSummary>;

const EM_DASH = '\u2014';

const resolvedAvatar = (value: unknown) => resolveAssetUrl(untrimmedTextOf(value).trim()) || undefined;

/** The trimmed first present avatar of a record, then of a second one, resolved; absent when empty. */
export function avatarOf(record: AnyRecord, other: unknown): string | undefined {
  const second = asRecord(other);
  const found =
    firstPresent(record, ['avatarUrl', 'avatar_url']) ?? firstPresent(second, ['avatarUrl', 'avatar_url', 'avatar']);
  return resolvedAvatar(found);
}

/** The presence store's agents by id: the name (else "已分配坐席") and resolved avatar of each. */
export function agentSummaryMap(agents: readonly unknown[]): AgentMap {
  const map = new Map<string, AgentSummary>();
  for (const item of agents) {
    const agent = asRecord(item);
    const id = untrimmedTextOf(agent.id).trim();
    if (!id) continue;
    map.set(id, {
      name: firstVisibleText(agent, ['name']) || '已分配坐席',
      avatarUrl: resolvedAvatar(firstNonEmpty(agent, ['avatarUrl', 'avatar', 'avatar_url'])),
    });
  }
  return map;
}

const nestedAgent = (record: AnyRecord) => asRecord(firstPresent(record, ['assignedAgent', 'assigned_agent', 'agent']));

function agentName(record: AnyRecord, agentId: string, agents: AgentMap): string {
  if (!agentId) return '未分配';
  const known = agents.get(agentId);
  if (known) return known.name;
  return (
    firstVisibleText(record, ['assignedAgentName', 'assigned_agent_name']) ||
    firstVisibleText(record, ['agentName', 'agent_name']) ||
    firstVisibleText(nestedAgent(record), ['name']) ||
    '已分配坐席'
  );
}

function agentAvatar(record: AnyRecord, agentId: string, agents: AgentMap): string | undefined {
  const known = agentId ? agents.get(agentId)?.avatarUrl : undefined;
  if (known) return known;
  const own = firstNonEmpty(record, [
    'assignedAgentAvatarUrl',
    'assigned_agent_avatar_url',
    'agentAvatarUrl',
    'agent_avatar_url',
  ]);
  return (
    resolvedAvatar(own) ?? resolvedAvatar(firstNonEmpty(nestedAgent(record), ['avatarUrl', 'avatar', 'avatar_url']))
  );
}

function historyStatus(record: AnyRecord): ServiceHistoryStatus {
  if (record.status === 'transferred') return 'transferred';
  const timeouts = record.responseTimeoutCount;
  if (record.status === 'timeout' || (typeof timeouts === 'number' && timeouts > 0)) return 'timeout';
  return 'closed';
}

function ratingOf(record: AnyRecord): number | string | undefined {
  const value = firstPresent(record, ['ratingScore', 'rating']);
  return typeof value === 'number' || typeof value === 'string' ? value : undefined;
}

/** A customer's conversation as a service-history entry; the map names the agents it knows. */
export function toServiceHistoryEntry(
  conversation: unknown,
  agents: AgentMap,
  now: number = Date.now(),
): ServiceHistoryEntry {
  const record = asRecord(conversation);
  const agentId = untrimmedTextOf(firstNonEmpty(record, ['assignedAgentId', 'assigned_agent_id'])).trim();
  const start = firstNonEmpty(record, ['startedAt', 'started_at', 'createdAt']) as DateInput;
  const end = (firstNonEmpty(record, ['closedAt', 'updatedAt']) as DateInput) ?? now;
  const visitorRecord = asRecord(record.visitor);
  const customerRecord = asRecord(record.customer);
  const lastMessage = htmlToText(untrimmedTextOf(record.lastMessage));
  const entry: ServiceHistoryEntry = {
    id: untrimmedTextOf(record.id),
    widgetStyleId: untrimmedTextOf(firstNonEmpty(record, ['widgetStyleId', 'widget_style_id'])) || undefined,
    visitorId: untrimmedTextOf(firstNonEmpty(record, ['visitorId', 'visitor_id'])) || undefined,
    visitor:
      firstVisibleText(record, ['visitorName', 'visitor_name']) ||
      firstVisibleText(visitorRecord, ['name']) ||
      firstVisibleText(customerRecord, ['name']),
    visitorAvatarUrl: avatarOf(
      { avatarUrl: firstPresent(record, ['visitorAvatarUrl', 'visitor_avatar_url']) },
      isRecord(record.visitor) ? visitorRecord : customerRecord,
    ),
    agentId: agentId || undefined,
    agent: agentName(record, agentId, agents),
    agentAvatarUrl: agentAvatar(record, agentId, agents),
    channel: resolveChannel(record.channel, {
      source: record.source,
      device: untrimmedTextOf(record.device) || null,
      userAgent: untrimmedTextOf(firstNonEmpty(record, ['userAgent', 'user_agent'])) || null,
      fallback: 'unknown',
    }),
    startTime: toMillis(start),
    startedAt: start === undefined ? EM_DASH : (formatDateTime(start, EM_DASH) ?? EM_DASH),
    duration: start === undefined ? EM_DASH : formatDuration(start, end),
    rating: ratingOf(record),
    status: historyStatus(record),
    result: lastMessage || htmlToText(untrimmedTextOf(record.subject)) || '暂无处理记录',
  };
  return applyVisitorIdentity(entry, record);
}

/** What an entry changes on its customer row; the row module applies it. */
export interface HistoryHolder {
  visitorId?: string;
  agent: string;
  channel: ChannelId;
  aggregateConversationCount: number;
  conversationCount: number;
  conversations: ServiceHistoryEntry[];
  lastContactAt?: string;
  lastContactTime: number;
}

/** Adds an entry to a row, newest first, and lets the newest entry speak for the row. */
export function addServiceHistoryEntry(row: HistoryHolder, entry: ServiceHistoryEntry): void {
  row.conversations = [...row.conversations, entry].sort((a, b) => b.startTime - a.startTime);
  if (!row.visitorId && entry.visitorId) row.visitorId = entry.visitorId;
  row.conversationCount = Math.max(row.aggregateConversationCount, row.conversationCount, row.conversations.length);
  const newest = row.conversations[0];
  if (newest) {
    row.agent = newest.agent;
    row.channel = newest.channel;
  }
  if (row.lastContactTime === 0 || row.lastContactTime <= entry.startTime) {
    row.lastContactAt = entry.startedAt;
    row.lastContactTime = entry.startTime;
  }
}

export const HISTORY_STATUS_META: Readonly<Record<ServiceHistoryStatus, { color: string; text: string }>> = {
  closed: { color: 'default', text: '已结束' },
  transferred: { color: 'blue', text: '已转接' },
  timeout: { color: 'orange', text: '超时未回复' },
};
