import { describe, expect, it } from 'vitest';
import { messageSenderType } from './messageRecords';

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
