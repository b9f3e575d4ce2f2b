// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { messageConversationId, messageSenderType, messageSentAt } from './messageRecords';

describe('messageSenderType', () => {
  it.each([
    [{ senderType: 'Agent' }, 'agent'],
    [{ senderType: ' ', sender_type: 'system' }, 'system'],
    [{ message: { senderType: 'Visitor' } }, 'visitor'],
    [{ message: { sender_type: '  VISITOR ' } }, 'visitor'],
    [{ sender: { type: 'Agent' } }, 'agent'],
    [{ sender: { senderType: 'visitor' } }, 'visitor'],
    [{ sender: { sender_type: 'system' } }, 'system'],
    [{ from: 'visitor' }, 'visitor'],
    [{ role: 'agent' }, 'agent'],
    [{ senderType: 'visitor', from: 'agent' }, 'visitor'],
    [{ sender: 'agent' }, ''],
    [{}, ''],
    [null, ''],
  ])('reads the sender type of %j', (record, expected) => expect(messageSenderType(record)).toBe(expected));
});

describe('messageConversationId', () => {
  it.each([
    [{ conversationId: ' c-1 ' }, 'c-1'],
    [{ conversationId: '', conversation_id: 'c-2' }, 'c-2'],
    [{ conversation: { id: 'c-3' } }, 'c-3'],
    [{ conversation_id: 42 }, '42'],
    [{ conversation: 'c-4' }, ''],
  ])('reads the conversation of %j', (record, expected) => expect(messageConversationId(record)).toBe(expected));
});

describe('messageSentAt', () => {
  it.each([
    [{ sentAt: '2026-01-01T10:00:00Z', createdAt: '2025-12-31T10:00:00Z' }, '2026-01-01T10:00:00Z'],
    [{ sent_at: '2026-01-02T10:00:00Z', createdAt: '2025-12-31T10:00:00Z' }, '2026-01-02T10:00:00Z'],
    [{ created_at: '2026-01-03T10:00:00Z' }, '2026-01-03T10:00:00Z'],
    [{ sentAt: null, createdAt: '' }, ''],
    [{}, undefined],
  ])('reads when %j was sent', (record, expected) => expect(messageSentAt(record)).toBe(expected));
});
