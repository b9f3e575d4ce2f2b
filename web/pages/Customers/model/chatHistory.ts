import { resolveAssetUrl } from '../../../core/api/assetUrl';
import { applyVisitorIdentity, type VisitorIdentity } from '../../../core/identity/visitorIdentity';
import { messageConversationId, messageSenderType } from '../../../core/records/messageRecords';
import { asRecord, firstPresent, firstVisibleText, type AnyRecord, trimmedString } from '../../../core/records/readers';
import type { HistoryConversation, HistoryFilter, HistoryRange } from '../../../core/widgets/chatHistory/historyTypes';
import type { DodavaviRow } from './dodavaviRow';
import { isBeforeHistoryRange, matchesHistoryFilter } from '../../../core/widgets/chatHistory/historyFilter';
import { readHistoryMessage, type CustomerHistoryMessage } from './historyMessage';
import type { ServiceHistoryEntry } from './serviceHistory';

export const CHAT_PAGE_SIZE = 10;
export const CHAT_BATCH_SIZE = Math.max(CHAT_PAGE_SIZE, 100);
export const CHAT_MAX_BATCHES = 25;

/** The drawer's conversation, named and pictured as the customer detail shows it. */
export interface CustomerHistoryConversation extends HistoryConversation, Partial<VisitorIdentity> {
  widgetStyleId?: string;
  visitorId?: string;
}

/** The visitor name and avatar the drawer shows for an entry of a row. */
function visitorOf(row: DodavaviRow, entry: ServiceHistoryEntry) {
  return { name: trimmedString(entry.visitor) || row.name, avatarUrl: entry.visitorAvatarUrl || row.avatarUrl };
}

/** The record the drawer's conversation is read from: the entry with the row's customer facts. */
function historyConversationRecord(row: DodavaviRow, entry: ServiceHistoryEntry): AnyRecord {
  const visitor = visitorOf(row, entry);
  const agent = { id: entry.agentId, name: entry.agent, avatarUrl: entry.agentAvatarUrl, avatar: entry.agentAvatarUrl };
  return {
    ...entry,
    id: entry.id,
    widgetStyleId: entry.widgetStyleId || entry.visitorIdentityStyleId,
    dodavaviId: row.id,
    visitorId: entry.visitorId,
    visitorName: visitor.name,
    dodavaviName: visitor.name,
    customer: { id: row.id, name: visitor.name, avatarUrl: visitor.avatarUrl },
    visitor: { name: visitor.name, avatarUrl: visitor.avatarUrl },
    channel: entry.channel,
    source: row.source || '客户CRM',
    lastMessage: entry.result,
    unreadCount: 0,
    status: 'closed',
    assignedAgentId: entry.agentId,
    assignedAgentName: entry.agent,
    agentName: entry.agent,
    assignedAgentAvatarUrl: entry.agentAvatarUrl,
    agentAvatarUrl: entry.agentAvatarUrl,
    assignedAgent: agent,
    startedAt: entry.startedAt,
    updatedAt: entry.startedAt,
    ratingScore: entry.rating,
    tags: row.tags,
  };
}

export function toHistoryConversation(row: DodavaviRow, entry: ServiceHistoryEntry): CustomerHistoryConversation {
  const record = historyConversationRecord(row, entry);
  const visitor = visitorOf(row, entry);
  const conversation: CustomerHistoryConversation = {
    id: entry.id,
    widgetStyleId: trimmedString(record.widgetStyleId) || undefined,
    visitorId: entry.visitorId,
    visitor: visitor.name,
    visitorAvatarUrl: resolveAssetUrl(visitor.avatarUrl),
    avatarChannel: entry.channel,
    vip: false,
  };
  return applyVisitorIdentity(conversation, record);
}

const filledRecord = (value: unknown, name: string | undefined, avatarUrl: string | undefined): AnyRecord => {
  const record = asRecord(value);
  return { ...record, name: record.name ?? name, avatarUrl: record.avatarUrl ?? avatarUrl };
};

/** One batch of server messages in the drawer's form, each named as the conversation it belongs to. */
export function toHistoryMessages(
  raw: readonly unknown[],
  row: DodavaviRow,
  entry: ServiceHistoryEntry,
): CustomerHistoryMessage[] {
  const conversation = toHistoryConversation(row, entry);
  return raw.map((item) => {
    const record = asRecord(item);
    const ownConversation = asRecord(record.conversation);
    const conversationId = messageConversationId(record) || entry.id;
    const belongs = conversationId === entry.id;
    const visitorName = belongs ? conversation.visitor : undefined;
    const visitorAvatar = belongs ? conversation.visitorAvatarUrl : undefined;
    const senderType = messageSenderType(record);
    const agentName = firstVisibleText(record, ['senderName', 'sender_name', 'agentName', 'agent_name']) || entry.agent;
    const agentAvatar =
      resolveAssetUrl(
        trimmedString(
          firstPresent(record, ['senderAvatarUrl', 'sender_avatar_url', 'agentAvatarUrl', 'agent_avatar_url']),
        ),
      ) || entry.agentAvatarUrl;
    const fallbackSender =
      senderType === 'visitor'
        ? { name: visitorName, avatar: visitorAvatar }
        : senderType === 'system'
          ? { name: undefined, avatar: undefined }
          : { name: agentName, avatar: agentAvatar };
    const messageConversation = {
      ...ownConversation,
      assignedAgentName: entry.agent,
      agentName: entry.agent,
      assignedAgentAvatarUrl: entry.agentAvatarUrl,
      agentAvatarUrl: entry.agentAvatarUrl,
      assignedAgent: {
        id: entry.agentId,
        name: entry.agent,
        avatarUrl: entry.agentAvatarUrl,
        avatar: entry.agentAvatarUrl,
      },
    };
    const input: AnyRecord = {
      ...record,
      conversationId,
      conversation: messageConversation,
      senderName: firstVisibleText(record, ['senderName']) || fallbackSender.name,
      senderAvatarUrl: firstVisibleText(record, ['senderAvatarUrl']) || fallbackSender.avatar,
      visitorName: firstVisibleText(record, ['visitorName']) || visitorName,
      dodavaviName: firstVisibleText(record, ['dodavaviName']) || visitorName,
      agentName: firstVisibleText(record, ['agentName']) || agentName,
      agentAvatarUrl: firstVisibleText(record, ['agentAvatarUrl']) || agentAvatar,
      visitor: filledRecord(record.visitor, visitorName, visitorAvatar),
      customer: filledRecord(record.customer, visitorName, visitorAvatar),
    };
    const message = readHistoryMessage(input);
    if (message.from !== 'visitor') return message;
    const style =
      trimmedString(firstPresent(record, ['widgetStyleId', 'widget_style_id'])) ||
      (belongs ? conversation.widgetStyleId || conversation.visitorIdentityStyleId : undefined);
    return applyVisitorIdentity(
      message,
      { ...record, widgetStyleId: style },
      ...(belongs ? [conversation] : []),
      ownConversation,
    );
  });
}

export interface ChatHistoryQuery {
  page: number;
  filter: HistoryFilter;
  range: HistoryRange;
  keyword: string;
}

export interface ChatHistoryPage {
  messages: CustomerHistoryMessage[];
  hasMore: boolean;
  total: number;
}

/** Reads one batch of a conversation's messages, newest first. */
export type MessageBatchReader = (params: { limit: number; offset: number; messageType?: string }) => Promise<unknown>;

/**
 * Reads the conversation newest first, 100 at a time and at most 25 batches, keeps the matches and
 * answers the asked page of them. A short batch, or one whose oldest message lies before the range,
 * ends the reading.
 */
export async function loadChatHistoryPage(
  readBatch: MessageBatchReader,
  row: DodavaviRow,
  entry: ServiceHistoryEntry,
  query: ChatHistoryQuery,
  now: number = Date.now(),
): Promise<ChatHistoryPage> {
  const messageType = query.filter === 'all' ? undefined : query.filter;
  const matches: CustomerHistoryMessage[] = [];
  let offset = 0;
  for (let batch = 1; batch <= CHAT_MAX_BATCHES; batch += 1) {
    const data = await readBatch({ limit: CHAT_BATCH_SIZE, offset, ...(messageType ? { messageType } : {}) });
    const raw = Array.isArray(data) ? data : [];
    const messages = toHistoryMessages(raw, row, entry);
    for (const message of messages) {
      if (message.conversationId !== entry.id) continue;
      if (matchesHistoryFilter(message, query.filter, query.range, query.keyword, now)) matches.push(message);
    }
    offset += raw.length;
    const oldest = messages[messages.length - 1];
    if (raw.length !== CHAT_BATCH_SIZE || !oldest || isBeforeHistoryRange(oldest, query.range, now)) break;
  }
  const from = (query.page - 1) * CHAT_PAGE_SIZE;
  return {
    messages: matches.slice(from, from + CHAT_PAGE_SIZE),
    hasMore: matches.length > from + CHAT_PAGE_SIZE,
    total: matches.length,
  };
}
