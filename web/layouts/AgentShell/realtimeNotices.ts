import { pickVisitorIdentity } from '../../core/identity/visitorIdentity';
import { isStaleConversationUpdate } from '../../core/records/conversationStaleness';
import { messagePlainText } from '../../core/records/messageContent';
import { messageConversationId, messageSenderType } from '../../core/records/messageRecords';
import { asRecord, firstTrimmedString, trimmedString, type AnyRecord } from '../../core/records/readers';
import type { ConversationNoticeRequest, MessageNoticeRequest } from '../../notify';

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

const SEEN_LIMIT = 500;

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

interface ConversationState {
  id: string;
  status: string;
  updatedAt: string;
}

function conversationOf(event: AnyRecord): AnyRecord {
  return asRecord(event.conversation ?? asRecord(event.data).conversation ?? event);
}

const conversationIdOf = (record: AnyRecord, event: AnyRecord) =>
  firstTrimmedString(record.id, event.conversationId, event.conversation_id);

function conversationVisitor(record: AnyRecord, event: AnyRecord): string {
  const identity = pickVisitorIdentity(record, event, record.visitor, record.customer);
  return (
    identity?.visitorDisplayName ||
    firstTrimmedString(record.visitorName, asRecord(record.visitor).name, record.dodavaviName)
  );
}

/**
 * The layout's realtime notice handlers for one installation: which events become notices,
 * with which arguments, and which notices they dismiss.
 */
export function createRealtimeNoticeHandlers(
  context: RealtimeNoticeContext,
  seen: SeenNoticeKeys,
): Record<string, (value: unknown) => void> {
  const { notices, scope } = context;
  const me = context.agentId.trim();
  const states = new Map<string, ConversationState>();
  const onClick = (id: string) => () => context.openConversation(id);

  function recordState(record: AnyRecord, id: string, status = record.status): boolean {
    const state = {
      id,
      status: trimmedString(status).toLowerCase(),
      updatedAt: firstTrimmedString(record.updatedAt, record.updated_at),
    };
    const held = states.get(id);
    if (isStaleConversationUpdate(held, state)) return false;
    if (held?.status === 'queue' && state.status && state.status !== 'queue') notices.dismissConversationNotices(id);
    if (id && state.status) {
      states.set(id, state);
      if (states.size > SEEN_LIMIT) states.delete(states.keys().next().value as string);
    }
    return true;
  }

  function messageNew(value: unknown) {
    if (!notices.canShellRaiseNotices()) return;
    const event = asRecord(value);
    const conversation = asRecord(event.conversation);
    const id = messageConversationId(event);
    if (!id) return;
    const sender = messageSenderType(event);
    if (sender === 'agent') {
      notices.dismissConversationNotices(id);
      return;
    }
    if (sender !== 'visitor') return;
    const messageId = firstTrimmedString(event.id, event.messageId);
    const key = messageId || [id, rawText(event.sentAt), rawText(event.content)].join(':');
    if (!rememberOnce(seen.messages, key)) return;
    const identity = pickVisitorIdentity(
      event.conversation ?? event,
      event,
      event.visitor,
      conversation.visitor,
      conversation.customer,
    );
    notices.notifyIncomingMessage({
      conversationId: id,
      messageId,
      emittedAt: trimmedString(event.emittedAt),
      messageCreatedAt: firstTrimmedString(event.sentAt, event.sent_at, event.createdAt, event.created_at),
      clientReceivedAt: event.clientReceivedAt as MessageNoticeRequest['clientReceivedAt'],
      scope,
      visitor:
        identity?.visitorDisplayName ||
        firstTrimmedString(event.visitorName, conversation.visitorName, asRecord(conversation.visitor).name),
      // The plain text once: a rich message's text, a typed one as typed.
      content: messagePlainText(event).trim() || trimmedString(event.message),
      onClick: onClick(id),
    });
  }

  function conversationArrived(value: unknown) {
    const event = asRecord(value);
    const record = conversationOf(event);
    const id = conversationIdOf(record, event);
    if (!recordState(record, id)) return;
    if (!notices.canShellRaiseNotices() || !id) return;
    const status = trimmedString(record.status).toLowerCase();
    const assigned = firstTrimmedString(record.assignedAgentId, record.assigned_agent_id);
    if (status === 'closed' || (assigned && assigned !== me)) {
      notices.dismissConversationNotices(id);
      return;
    }
    if (!rememberOnce(seen.conversations, id)) return;
    notices.notifyConversationEvent({
      conversationId: id,
      emittedAt: trimmedString(event.emittedAt),
      clientReceivedAt: event.clientReceivedAt as ConversationNoticeRequest['clientReceivedAt'],
      scope,
      visitor: conversationVisitor(record, event),
      kind: status === 'queue' ? 'queue' : 'newVisitor',
      onClick: onClick(id),
    });
  }

  function conversationClosed(value: unknown) {
    const event = asRecord(value);
    const record = conversationOf(event);
    const id = conversationIdOf(record, event);
    if (!id) return;
    notices.dismissConversationNotices(id);
    recordState(record, id, 'closed');
  }

  function conversationTransfer(value: unknown) {
    const event = asRecord(value);
    const transfer = asRecord(event.transfer ?? asRecord(event.data).transfer);
    const record = conversationOf(event);
    const id = conversationIdOf(record, event);
    if (!id || !me) return;
    recordState(record, id);
    const from = firstTrimmedString(transfer.fromAgentId, transfer.from_agent_id);
    const to = firstTrimmedString(transfer.toAgentId, transfer.to_agent_id);
    const assigned = firstTrimmedString(record.assignedAgentId, record.assigned_agent_id);
    if (to === me && assigned === me) {
      const emittedAt = trimmedString(event.emittedAt);
      const when = emittedAt || trimmedString(event.clientReceivedAt) || String(context.now());
      const eventId = trimmedString(transfer.id) || `${id}:${when}`;
      if (!rememberOnce(seen.conversations, `transfer:${eventId}`)) return;
      notices.notifyConversationEvent({
        conversationId: id,
        eventId,
        emittedAt,
        clientReceivedAt: event.clientReceivedAt as ConversationNoticeRequest['clientReceivedAt'],
        scope,
        visitor: conversationVisitor(record, event) || '访客',
        reason: 'transfer',
        onClick: onClick(id),
      });
    } else if (from === me) {
      notices.dismissConversationNotices(id);
    }
  }

  return {
    'message.new': messageNew,
    'conversation.new': conversationArrived,
    'conversation.assigned': conversationArrived,
    'queue.updated': conversationArrived,
    'conversation.closed': conversationClosed,
    'conversation.transfer': conversationTransfer,
  };
}
