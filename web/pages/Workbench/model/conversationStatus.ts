import {
  fieldKey,
  firstText,
  isRecord,
  keyList,
  read,
  readField,
  textOf,
  type AnyRecord,
} from '../../../core/records/readers';
import type { ConversationStatus } from './conversationTypes';

const QUEUE_WORDS = new Set(['queue', 'queued', 'waiting', 'pending']);
const ACTIVE_WORDS = new Set(['active', 'assigned', 'chatting', 'open']);

const STATUS_KEYS = keyList(['status', 'conversationStatus']);
const ASSIGNED_AGENT_KEYS = keyList(['assignedAgentId', 'assigned_agent_id']);

const statusWord = (record: unknown) => firstText(record, STATUS_KEYS).toLowerCase();
const CLOSED_AT = fieldKey('closedAt');
const CLOSED_AT_SNAKE = fieldKey('closed_at');
const isClosedRecord = (record: unknown, word: string) =>
  Boolean(textOf(readField(record, CLOSED_AT)) || textOf(readField(record, CLOSED_AT_SNAKE))) ||
  word === 'closed' ||
  word === 'ended';

export function normalizeConversationStatus(record: unknown): ConversationStatus {
  const word = statusWord(record);
  if (isClosedRecord(record, word)) return 'closed';
  if (QUEUE_WORDS.has(word)) return 'queue';
  if (ACTIVE_WORDS.has(word) || firstText(record, ASSIGNED_AGENT_KEYS)) return 'active';
  return 'queue';
}

/** False for a status the workbench does not keep (anything beyond the queue and active words). */
export function isWorkbenchConversation(record: unknown): boolean {
  const word = statusWord(record);
  return isClosedRecord(record, word) || word === '' || QUEUE_WORDS.has(word) || ACTIVE_WORDS.has(word);
}

/** The conversation inside a realtime payload: `conversation`, `data.conversation`, `data`, the payload. */
export function conversationFromPayload(payload: unknown): AnyRecord | undefined {
  if (!isRecord(payload)) return undefined;
  for (const inner of [payload.conversation, read(payload, 'data.conversation'), payload.data]) {
    if (isRecord(inner)) return inner;
  }
  return payload;
}

/** The conversation inside an answer: `conversation`, `data.conversation`, the answer. */
export function unwrapConversation(answer: unknown): AnyRecord | undefined {
  if (!isRecord(answer)) return undefined;
  for (const inner of [answer.conversation, read(answer, 'data.conversation')]) {
    if (isRecord(inner)) return inner;
  }
  return answer;
}
