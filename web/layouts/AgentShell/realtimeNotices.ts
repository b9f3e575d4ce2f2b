import { pickVisitorIdentity } from '../../core/identity/visitorIdentity';
import type { RealtimeDispatcher } from '../../core/realtime/dispatcher';
import {
  RealtimeEvent,
  type ConversationEvent,
  type MessageNewEvent,
  type TransferEvent,
} from '../../core/realtime/events';
import { messagePlainText } from '../../core/records/messageContent';
import { asRecord, firstTrimmedString, trimmedString, type AnyRecord } from '../../core/records/readers';
import type { ConversationNoticeRequest, MessageNoticeRequest } from '../../notify';
import { SEEN_LIMIT, createConversationStates } from './noticeConversationStates';

/** The notice service as the layout uses it. */
export interface LayoutNotices {
  canShellRaiseNotices(): boolean;
  notifyIncomingMessage(request: MessageNoticeRequest): boolean;
  notifyConversationEvent(request: ConversationNoticeRequest): boolean;
  dismissConversationNotices(conversationId: string): void;
}

export interface RealtimeNoticeContext {
  notices: LayoutNotices;
  agentId: string;
  scope: string;
  /** What a click on a notice does: open the conversation in the workbench. */
  openConversation(conversationId: string): void;
  now(): number;
}

/** Keys already announced; one pair per mounted layout. */
export interface SeenNoticeKeys {
  messages: Set<string>;
  conversations: Set<string>;
}

export const createSeenNoticeKeys = (): SeenNoticeKeys => ({ messages: new Set(), conversations: new Set() });

function rememberOnce(seen: Set<string>, key: string): boolean {
  if (!key || seen.has(key)) return false;
  seen.add(key);
  if (seen.size > SEEN_LIMIT) seen.delete(seen.values().next().value as string);
  return true;
}

const rawText = (value: unknown) => (value === undefined || value === null ? '' : String(value));

function conversationVisitor(record: AnyRecord, event: AnyRecord): string {
  const identity = pickVisitorIdentity(record, event, record.visitor, record.customer);
  return (
    identity?.visitorDisplayName ||
    firstTrimmedString(record.visitorName, asRecord(record.visitor).name, record.dodavaviName)
  );
}

/** One installation of the notice listeners: its context, its keys and its conversation states. */
interface NoticeInstall {
  context: RealtimeNoticeContext;
  seen: SeenNoticeKeys;
  me: string;
  recordState: ReturnType<typeof createConversationStates>;
  onClick(id: string): () => void;
}

function messageVisitor(event: AnyRecord): string {
  const conversation = asRecord(event.conversation);
  const identity = pickVisitorIdentity(
    event.conversation ?? event,
    event,
    event.visitor,
    conversation.visitor,
    conversation.customer,
  );
  return (
    identity?.visitorDisplayName ||
    firstTrimmedString(event.visitorName, conversation.visitorName, asRecord(conversation.visitor).name)
  );
}

function messageNew(install: NoticeInstall, { fields: event, conversationId: id, senderType }: MessageNewEvent) {
  const { notices, scope } = install.context;
  if (!notices.canShellRaiseNotices() || !id) return;
  if (senderType === 'agent') return notices.dismissConversationNotices(id);
  if (senderType !== 'visitor') return;
  const messageId = firstTrimmedString(event.id, event.messageId);
  const key = messageId || [id, rawText(event.sentAt), rawText(event.content)].join(':');
  if (!rememberOnce(install.seen.messages, key)) return;
  notices.notifyIncomingMessage({
    conversationId: id,
    messageId,
    emittedAt: trimmedString(event.emittedAt),
    messageCreatedAt: firstTrimmedString(event.sentAt, event.sent_at, event.createdAt, event.created_at),
    clientReceivedAt: event.clientReceivedAt as MessageNoticeRequest['clientReceivedAt'],
    scope,
    visitor: messageVisitor(event),
    // The plain text once: a rich message's text, a typed one as typed.
    content: messagePlainText(event).trim() || trimmedString(event.message),
    onClick: install.onClick(id),
  });
}

function conversationArrived(
  install: NoticeInstall,
  { fields: event, conversation: record, conversationId: id }: ConversationEvent,
) {
  const { notices, scope } = install.context;
  if (!install.recordState(record, id)) return;
  if (!notices.canShellRaiseNotices() || !id) return;
  const status = trimmedString(record.status).toLowerCase();
  const assigned = firstTrimmedString(record.assignedAgentId, record.assigned_agent_id);
  if (status === 'closed' || (assigned && assigned !== install.me)) return notices.dismissConversationNotices(id);
  if (!rememberOnce(install.seen.conversations, id)) return;
  notices.notifyConversationEvent({
    conversationId: id,
    emittedAt: trimmedString(event.emittedAt),
    clientReceivedAt: event.clientReceivedAt as ConversationNoticeRequest['clientReceivedAt'],
    scope,
    visitor: conversationVisitor(record, event),
    kind: status === 'queue' ? 'queue' : 'newVisitor',
    onClick: install.onClick(id),
  });
}

function conversationClosed(install: NoticeInstall, { conversation: record, conversationId: id }: ConversationEvent) {
  if (!id) return;
  install.context.notices.dismissConversationNotices(id);
  install.recordState(record, id, 'closed');
}

function conversationTransfer(install: NoticeInstall, event: TransferEvent) {
  const { fields, conversation: record, conversationId: id, transfer } = event;
  const { notices, scope } = install.context;
  const me = install.me;
  if (!id || !me) return;
  install.recordState(record, id);
  const from = firstTrimmedString(transfer.fromAgentId, transfer.from_agent_id);
  const to = firstTrimmedString(transfer.toAgentId, transfer.to_agent_id);
  const assigned = firstTrimmedString(record.assignedAgentId, record.assigned_agent_id);
  if (to !== me || assigned !== me) {
    if (from === me) notices.dismissConversationNotices(id);
    return;
  }
  const emittedAt = trimmedString(fields.emittedAt);
  const when = emittedAt || trimmedString(fields.clientReceivedAt) || String(install.context.now());
  const eventId = trimmedString(transfer.id) || `${id}:${when}`;
  if (!rememberOnce(install.seen.conversations, `transfer:${eventId}`)) return;
  notices.notifyConversationEvent({
    conversationId: id,
    eventId,
    emittedAt,
    clientReceivedAt: fields.clientReceivedAt as ConversationNoticeRequest['clientReceivedAt'],
    scope,
    visitor: conversationVisitor(record, fields) || '访客',
    reason: 'transfer',
    onClick: install.onClick(id),
  });
}

/**
 * Installs the layout's realtime notice listeners: which events become notices, with which
 * arguments, and which notices they dismiss. Answers the function that removes them.
 */
export function listenForRealtimeNotices(
  events: RealtimeDispatcher,
  context: RealtimeNoticeContext,
  seen: SeenNoticeKeys,
): () => void {
  const install: NoticeInstall = {
    context,
    seen,
    me: context.agentId.trim(),
    recordState: createConversationStates((id) => context.notices.dismissConversationNotices(id)),
    onClick: (id) => () => context.openConversation(id),
  };
  const arrived = (event: ConversationEvent) => conversationArrived(install, event);
  const removers = [
    events.on(RealtimeEvent.messageNew, (event) => messageNew(install, event)),
    events.on(RealtimeEvent.conversationNew, arrived),
    events.on(RealtimeEvent.conversationAssigned, arrived),
    events.on(RealtimeEvent.queueUpdated, arrived),
    events.on(RealtimeEvent.conversationClosed, (event) => conversationClosed(install, event)),
    events.on(RealtimeEvent.conversationTransfer, (event) => conversationTransfer(install, event)),
  ];
  return () => removers.forEach((remove) => remove());
}
