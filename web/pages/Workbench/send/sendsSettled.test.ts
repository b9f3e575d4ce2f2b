// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { ChatMessage, SendBatchSummary } from '../model/messageTypes';
import { summarizeSendBatch } from '../model/sendBatch';
import { sendsSettled } from './sendsSettled';

const echo = (status: string): ChatMessage =>
  ({ id: 'local-c-1', clientMessageId: 'c-1', from: 'agent', sendStatus: status }) as ChatMessage;
const server = { id: 'm-9', clientMessageId: 'c-1', from: 'agent', sendStatus: 'sent' } as ChatMessage;

function settleWith(held: ChatMessage[], found: ChatMessage[] | undefined) {
  let list = held;
  const deps = {
    messages: () => list,
    takeConfirmation: () => Promise.resolve(found),
    mergeMessages: (_id: string, messages: readonly ChatMessage[]) => {
      list = [...list.filter((message) => message.clientMessageId !== 'c-1'), ...messages];
    },
    isScopeCurrent: () => true,
  };
  return deps;
}

const open: SendBatchSummary = summarizeSendBatch({}, 'c-1', [echo('unknown')]);

describe('sendsSettled', () => {
  it.each<[string, ChatMessage[], ChatMessage[] | undefined, { accepted: boolean; unknown: boolean }]>([
    ['the confirmation finds the one server copy', [echo('unknown')], [server], { accepted: true, unknown: false }],
    ['the confirmation finds nothing', [echo('unknown')], undefined, { accepted: false, unknown: true }],
    ['a plain failure waits for nothing', [echo('failed')], [server], { accepted: false, unknown: false }],
  ])('%s', async (_name, held, found, expected) => {
    const [entry] = await sendsSettled(settleWith(held, found), 'k-1', [Promise.resolve(open)]);
    expect({ accepted: entry?.summary.accepted, unknown: entry?.unknown }).toEqual(expected);
  });

  it('keeps an accepted send as it is', async () => {
    const accepted = summarizeSendBatch({}, 'c-1', [server]);
    const [entry] = await sendsSettled(settleWith([server], undefined), 'k-1', [Promise.resolve(accepted)]);
    expect(entry).toEqual({ summary: accepted, unknown: false });
  });
});
