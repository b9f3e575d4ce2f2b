import { isStaleConversationUpdate } from '../../core/records/conversationStaleness';
import { firstTrimmedString, trimmedString, type AnyRecord } from '../../core/records/readers';

export const SEEN_LIMIT = 500;

interface ConversationState {
  id: string;
  status: string;
  updatedAt: string;
}

/**
 * The last known state of each conversation the notices heard of, so that a stale update
 * raises nothing; a conversation that leaves the queue loses its queue notice.
 */
export function createConversationStates(dismiss: (conversationId: string) => void) {
  const states = new Map<string, ConversationState>();
  /** False when the record is older than the state held; then nothing changes. */
  return function recordState(record: AnyRecord, id: string, status = record.status): boolean {
    const state = {
      id,
      status: trimmedString(status).toLowerCase(),
      updatedAt: firstTrimmedString(record.updatedAt, record.updated_at),
    };
    const held = states.get(id);
    if (isStaleConversationUpdate(held, state)) return false;
    if (held?.status === 'queue' && state.status && state.status !== 'queue') dismiss(id);
    if (id && state.status) {
      states.set(id, state);
      if (states.size > SEEN_LIMIT) states.delete(states.keys().next().value as string);
    }
    return true;
  };
}
