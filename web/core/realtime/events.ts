import { messageConversationId, messageSenderType } from '../records/messageRecords';
import { asRecord, firstTrimmedString, isRecord, trimmedString, type AnyRecord } from '../records/readers';

/** The realtime events the client listens to, by the names the server and the connection give them. */
export const RealtimeEvent = {
  connected: 'connected',
  latency: 'latency.update',
  statsUpdate: 'stats.update',
  presenceUpdate: 'presence.update',
  messageNew: 'message.new',
  messageUpdated: 'message.updated',
  messageRecalled: 'message.recalled',
  conversationNew: 'conversation.new',
  conversationAssigned: 'conversation.assigned',
  conversationClaimed: 'conversation.claimed',
  conversationClosed: 'conversation.closed',
  queueUpdated: 'queue.updated',
  conversationTransfer: 'conversation.transfer',
  conversationRating: 'conversation.rating',
  conversationArchived: 'conversation.archived',
  conversationVisibilityChanged: 'conversation.visibility_changed',
  visitorTyping: 'visitor.typing',
  visitorUpdate: 'visitor.update',
  visitorIdentitySettingsUpdated: 'visitor.identity.settings.updated',
  offlineMessageNew: 'offline.message.new',
  ticketCreated: 'ticket.created',
  ticketUpdated: 'ticket.updated',
  ticketStatusUpdated: 'ticket.status.updated',
  ticketAssigned: 'ticket.assigned',
  authKicked: 'auth.kicked',
} as const;

/**
 * A server event as the socket hands it on: the frame's fields with its record's over them.
 * Listeners that take the record whole read it from here.
 */
export interface RecordEvent {
  fields: AnyRecord;
}

export interface MessageNewEvent extends RecordEvent {
  conversationId: string;
  /** Lower-cased: "visitor", "agent", "system", ... or "" when the frame names none. */
  senderType: string;
}

export interface ConversationEvent extends RecordEvent {
  /** The conversation record: the event's conversation, else its data's, else the event itself. */
  conversation: AnyRecord;
  conversationId: string;
}

export interface TransferEvent extends ConversationEvent {
  transfer: AnyRecord;
}

/** A list replaces the colleagues' presence; a single entry is laid over its own. */
export type PresenceUpdateEvent = { entries: unknown[] } | { entry: AnyRecord };

export interface AuthKickedEvent {
  clientGroup: string;
  sessionId: string;
  message: string;
}

// What the connection adds around a record; not part of the record itself.
const FRAME_FIELDS = ['type', 'requestId', 'data', 'payload', 'clientReceivedAt'];

/** The record an event carried, without the frame's own fields. */
function eventRecord(value: unknown): AnyRecord {
  if (!isRecord(value)) return {};
  const record = { ...value };
  for (const field of FRAME_FIELDS) delete record[field];
  return record;
}

const firstRecordOf = (...values: unknown[]) => values.find(isRecord);

const readRecordEvent = (value: unknown): RecordEvent => ({ fields: asRecord(value) });

function readMessageNew(value: unknown): MessageNewEvent {
  const fields = asRecord(value);
  return { fields, conversationId: messageConversationId(fields), senderType: messageSenderType(fields) };
}

function readConversationEvent(value: unknown): ConversationEvent {
  const fields = asRecord(value);
  const conversation = firstRecordOf(fields.conversation, asRecord(fields.data).conversation) ?? fields;
  const conversationId = firstTrimmedString(conversation.id, fields.conversationId, fields.conversation_id);
  return { fields, conversation, conversationId };
}

function readTransfer(value: unknown): TransferEvent {
  const event = readConversationEvent(value);
  const { fields } = event;
  return { ...event, transfer: firstRecordOf(fields.transfer, asRecord(fields.data).transfer) ?? {} };
}

function readPresenceUpdate(value: unknown): PresenceUpdateEvent {
  return Array.isArray(value) ? { entries: value } : { entry: eventRecord(value) };
}

/** A style id names the identity settings that changed; without one the event says nothing. */
function readIdentitySettings(value: unknown): { styleId: string } | null {
  const styleId = trimmedString(asRecord(value).styleId);
  return styleId ? { styleId } : null;
}

function readAuthKicked(value: unknown): AuthKickedEvent {
  const record = asRecord(value);
  return {
    clientGroup: firstTrimmedString(record.clientGroup, record.client_group),
    sessionId: firstTrimmedString(record.sessionId, record.session_id),
    message: trimmedString(record.message),
  };
}

/** Each event's reader: the socket's event value read once into the typed event, or null for none. */
const READERS = {
  [RealtimeEvent.connected]: (value: unknown) => value === true,
  [RealtimeEvent.latency]: (value: unknown) => (typeof value === 'number' ? value : undefined),
  [RealtimeEvent.statsUpdate]: (value: unknown) => ({ stats: eventRecord(value) }),
  [RealtimeEvent.presenceUpdate]: readPresenceUpdate,
  [RealtimeEvent.messageNew]: readMessageNew,
  [RealtimeEvent.messageUpdated]: readRecordEvent,
  [RealtimeEvent.messageRecalled]: readRecordEvent,
  [RealtimeEvent.conversationNew]: readConversationEvent,
  [RealtimeEvent.conversationAssigned]: readConversationEvent,
  [RealtimeEvent.conversationClaimed]: readConversationEvent,
  [RealtimeEvent.conversationClosed]: readConversationEvent,
  [RealtimeEvent.queueUpdated]: readConversationEvent,
  [RealtimeEvent.conversationTransfer]: readTransfer,
  [RealtimeEvent.conversationRating]: readRecordEvent,
  [RealtimeEvent.conversationArchived]: readRecordEvent,
  [RealtimeEvent.conversationVisibilityChanged]: readRecordEvent,
  [RealtimeEvent.visitorTyping]: readRecordEvent,
  [RealtimeEvent.visitorUpdate]: readRecordEvent,
  [RealtimeEvent.visitorIdentitySettingsUpdated]: readIdentitySettings,
  [RealtimeEvent.offlineMessageNew]: readRecordEvent,
  [RealtimeEvent.ticketCreated]: readRecordEvent,
  [RealtimeEvent.ticketUpdated]: readRecordEvent,
  [RealtimeEvent.ticketStatusUpdated]: readRecordEvent,
  [RealtimeEvent.ticketAssigned]: readRecordEvent,
  [RealtimeEvent.authKicked]: readAuthKicked,
} satisfies Record<(typeof RealtimeEvent)[keyof typeof RealtimeEvent], (value: unknown) => unknown>;

export type RealtimeEventName = keyof typeof READERS;

/** What a listener of the named event receives. */
export type RealtimeEventOf<K extends RealtimeEventName> = Exclude<ReturnType<(typeof READERS)[K]>, null>;

/** The event the value makes; null when it makes none. */
export function readRealtimeEvent<K extends RealtimeEventName>(
  name: K,
  value: unknown,
): ReturnType<(typeof READERS)[K]> {
  return READERS[name](value) as ReturnType<(typeof READERS)[K]>;
}
