import type { OfflineMessage } from '../../../core/api/client/offlineMessages';
import { asRecord, trimmedString } from '../../../core/records/readers';
import { plainTextToParagraphs } from '../../../core/text/richText';
import type { TicketDraft } from '../../../core/widgets/createTicket';
import { toOfflineMessageItem, type OfflineMessageItem } from './offlineMessageItem';

export type OfflineMessageFilter = 'all' | 'pending' | 'processed';

/** Messages of the agent or of nobody: the only ones listed and processed here. */
export function belongsToAgent(item: Pick<OfflineMessageItem, 'ownerId'>, agentId: string | undefined): boolean {
  return Boolean(agentId) && (!item.ownerId || item.ownerId === agentId);
}

/** The loaded records as the list holds them: the agent's and unowned ones, in the server's order. */
export function loadedItems(records: readonly OfflineMessage[] | null | undefined, agentId: string | undefined) {
  return (records ?? []).map(toOfflineMessageItem).filter((item) => belongsToAgent(item, agentId));
}

/** The search matches as typed: not trimmed, case-sensitive. */
export function visibleItems(
  items: readonly OfflineMessageItem[],
  agentId: string | undefined,
  filter: OfflineMessageFilter,
  search: string,
): OfflineMessageItem[] {
  return items.filter(
    (item) =>
      belongsToAgent(item, agentId) &&
      (filter === 'all' || (filter === 'pending') === (item.status === 'unread')) &&
      (!search || [item.visitor, item.contact, item.content].some((text) => text.includes(search))),
  );
}

/** A new message from the realtime channel goes first, replacing its earlier copy; another agent's is ignored. */
export function withArrivedMessage(
  items: readonly OfflineMessageItem[],
  event: unknown,
  agentId: string | undefined,
): readonly OfflineMessageItem[] {
  const record = asRecord(event);
  const owner = trimmedString(record.handledByAgentId) || trimmedString(record.handled_by_agent_id);
  if (owner && agentId && owner !== agentId) return items;
  const item = toOfflineMessageItem(record);
  return [item, ...items.filter((known) => known.id !== item.id)];
}

/** After "处理": an unread message is read, and owned by whom the server names (else as before, else the agent). */
export function processedItem(item: OfflineMessageItem, answerOwner: unknown, agentId: string): OfflineMessageItem {
  return {
    ...item,
    status: item.status === 'unread' ? 'read' : item.status,
    ownerId: trimmedString(answerOwner) || item.ownerId || agentId,
  };
}

/** The ticket dialog's first fill for a message. */
export function ticketDraftFor(item: OfflineMessageItem, agentId: string | undefined): TicketDraft {
  return {
    title: `${item.visitor} 留言跟进`,
    content: plainTextToParagraphs(item.content),
    priority: 'normal',
    assigneeId: item.ownerId || agentId || '',
  };
}
