// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { ChatMessage, SendBatchSummary } from '../model/messageTypes';
import { decideSendAndClose, type AfterSend, type SentEntry } from './sendAndClose';

const message = (id: string) => ({ id }) as ChatMessage;

function sent(fields: Partial<SendBatchSummary> = {}, unknown = false): SentEntry {
  return {
    unknown,
    summary: {
      baseClientMessageId: 'client-1',
      messages: [],
      requiredDeliveredMessageIds: ['m-1'],
      expectedTotal: 1,
      completed: true,
      accepted: true,
      final: true,
      successful: true,
      failedMessages: [],
      pendingMessages: [],
      ...fields,
    },
  };
}

const calm: AfterSend = { scopeCurrent: true, closedMeanwhile: false, visitorWroteMeanwhile: false, newDraft: false };

describe('decideSendAndClose', () => {
  it.each<[string, SentEntry[], Partial<AfterSend>, ReturnType<typeof decideSendAndClose>]>([
    [
      'everything arrived: close with the distinct ids just sent',
      [sent(), sent({ requiredDeliveredMessageIds: ['m-1', 'm-2'] })],
      {},
      { kind: 'close', requiredDeliveredMessageIds: ['m-1', 'm-2'] },
    ],
    ['the scope changed', [sent()], { scopeCurrent: false }, { kind: 'stop' }],
    ['a result is still unknown', [sent({ accepted: false }, true)], {}, { kind: 'stop' }],
    [
      'a message is still on its way',
      [sent({ pendingMessages: [message('m-1')] })],
      {},
      { kind: 'warn', text: '消息仍在渠道发送中，会话已保留，请确认送达后再结束' },
    ],
    [
      'not final',
      [sent({ final: false, completed: false })],
      {},
      { kind: 'warn', text: '消息仍在渠道发送中，会话已保留，请确认送达后再结束' },
    ],
    [
      'a quick reply sent in part',
      [sent({ completed: false })],
      {},
      { kind: 'warn', text: '快捷回复仅部分发送，会话已保留，请处理失败消息后再结束' },
    ],
    [
      'a send refused',
      [sent(), sent({ accepted: false })],
      {},
      { kind: 'warn', text: '部分消息发送失败，会话已保留，请重试后再结束' },
    ],
    [
      'a failed message',
      [sent({ failedMessages: [message('m-1')] })],
      {},
      { kind: 'warn', text: '部分消息发送失败，会话已保留，请重试后再结束' },
    ],
    [
      'closed by a frame meanwhile',
      [sent()],
      { closedMeanwhile: true, visitorWroteMeanwhile: true },
      { kind: 'closed' },
    ],
    [
      'the visitor wrote meanwhile',
      [sent()],
      { visitorWroteMeanwhile: true, newDraft: true },
      { kind: 'warn', text: '发送期间访客有新消息，会话未结束，请先查看并回复' },
    ],
    [
      'new draft content',
      [sent()],
      { newDraft: true },
      { kind: 'warn', text: '发送期间有新的草稿内容，会话未结束，请先处理新草稿' },
    ],
  ])('%s', (_name, sends, after, expected) => {
    expect(decideSendAndClose(sends, { ...calm, ...after })).toEqual(expected);
  });
});
