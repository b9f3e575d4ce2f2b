import { isRecord } from '../records/readers';

/** One JSON text message on the realtime socket. */
export interface RealtimeFrame {
  type: string;
  requestId?: string;
  conversationId?: string;
  merchantId?: string;
  agentId?: string;
  data?: unknown;
  payload?: unknown;
  emittedAt?: string;
  reconnectToken?: string;
  [field: string]: unknown;
}

/** Parses one received text; anything but a JSON object with a text type is no frame. */
export function parseFrame(text: unknown): RealtimeFrame | null {
  if (typeof text !== 'string') return null;
  try {
    const parsed: unknown = JSON.parse(text);
    return isRecord(parsed) && typeof parsed.type === 'string' ? (parsed as RealtimeFrame) : null;
  } catch {
    return null;
  }
}

/** The frame's record: its data, else its payload. */
export function frameRecord(frame: RealtimeFrame): unknown {
  return frame.data ?? frame.payload;
}

/**
 * What a listener receives: for a record, the frame's fields with the record's over them,
 * so a listener may read a field directly or under data/payload; anything else unchanged.
 */
export function eventValue(frame: RealtimeFrame, receivedAt: Date): unknown {
  const record = frameRecord(frame) ?? frame;
  if (!isRecord(record)) return record;
  return {
    ...frame,
    ...record,
    emittedAt: frame.emittedAt ?? record.emittedAt,
    clientReceivedAt: receivedAt.toISOString(),
  };
}
