// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { ConversationItem } from '../model/conversationTypes';
import type { MessageDelivery } from '../model/messageDelivery';
import { chatMessage as message } from '../model/fixtures';
import type { ChatMessage } from '../model/messageTypes';
import { buildMessageRows, dateSeparatorLabel, formatSendFailure, messageRowKey, statusMarkOf } from './messageRows';

const conversation = (channel: string) => ({ id: 'c-1', channel }) as ConversationItem;
const delivery = (fields: Partial<MessageDelivery>) => ({ version: 1, error: '', ...fields }) as MessageDelivery;

describe('message rows', () => {
  it.each([
    [{ clientMessageId: ' send-1 ' }, 'client:send-1'],
    [{ clientMessageId: 'send-1:part:1' }, 'client:send-1'],
    [{ clientMessageId: 'send-1:part:2' }, 'client:send-1:part:2'],
    [{ id: 'm-9' }, 'message:m-9'],
  ])('keys %j as %s', (fields, key) => {
    expect(messageRowKey(message(fields))).toBe(key);
  });

  it('keeps the row of a local echo for the first part of a multi-part send, and adds one for the second', () => {
    const echo = message({ id: 'local-1', clientMessageId: 'send-1' });
    const parts = [
      message({ id: 'm-1', clientMessageId: 'send-1:part:1' }),
      message({ id: 'm-2', clientMessageId: 'send-1:part:2' }),
    ];
    expect(buildMessageRows(parts).map((row) => row.key)).toEqual([
      buildMessageRows([echo])[0]?.key,
      'client:send-1:part:2',
    ]);
  });

  it('puts a date row before the first dated message, after a gap of 3 minutes and on a new day', () => {
    const at = (time: string) => message({ id: time, timestamp: new Date(`2026-03-05T${time}`).toISOString() });
    const rows = buildMessageRows([
      at('09:00:00'),
      at('09:02:59'),
      message({ id: 'undated' }),
      at('09:05:59'),
      at('09:10:00'),
    ]);
    expect(rows.map((row) => Boolean(row.dateLabel))).toEqual([true, false, false, true, true]);
  });

  it.each([
    ['2026-03-05T09:05:00', '今天 09:05'],
    ['2026-03-04T23:59:00', '昨天 23:59'],
    ['2026-01-02T08:00:00', '01月02日 08:00'],
    ['2025-12-31T08:00:00', '2025年12月31日 08:00'],
  ])('labels %s as %s', (time, label) => {
    expect(dateSeparatorLabel(new Date(time), new Date('2026-03-05T12:00:00'))).toBe(label);
  });
});

describe('send failures', () => {
  it.each([
    [
      '发送失败: errcode=41005, errmsg=media data missing hint: [abc]',
      '发送失败：微信未收到有效图片文件，请重新发送（微信错误码 41005：media data missing）',
    ],
    ['errcode=41005 errmsg=', '微信图片发送失败：微信未收到有效图片文件，请重新发送（微信错误码 41005）'],
    ['微信接口 errcode=-1 errmsg=system busy rid: 1', '微信接口：system busy（微信错误码 -1）'],
    ['errcode=40001', 'errcode=40001'],
    ['errcode=45047 errmsg=out of response count limit', 'errcode=45047 errmsg=out of response count limit'],
    ['  ', '发送失败，请重试'],
  ])('shows %j as %j', (error, line) => {
    expect(formatSendFailure(error)).toBe(line);
  });

  const failed = (fields: Partial<ChatMessage>) => message({ sendStatus: 'failed', ...fields });
  it.each([
    [
      'a Xiaohongshu send of unknown result',
      message({ delivery: delivery({ state: 'unknown' }) }),
      'redbook',
      { kind: 'unconfirmed', retry: false },
    ],
    [
      'the provider before the channel',
      message({ delivery: delivery({ state: 'unknown', provider: 'douyin' }) }),
      'wechat',
      { kind: 'unconfirmed', retry: false },
    ],
    [
      'an unconfirmed send elsewhere',
      message({ sendStatus: 'unknown' }),
      'wechat',
      { kind: 'unconfirmed', retry: true },
    ],
    [
      'a failure without a record',
      failed({ sendError: 'boom' }),
      'wechat',
      { kind: 'retry', tooltip: 'boom', retryable: true, failureLine: 'boom' },
    ],
    [
      'a reply-limit failure',
      failed({ sendError: '连续回复已达上限' }),
      'wechat',
      { kind: 'retry', tooltip: '连续回复已达上限', retryable: false, failureLine: '连续回复已达上限' },
    ],
    [
      'a failure the record refuses',
      failed({ delivery: delivery({ state: 'failed', retryable: false }) }),
      'wechat',
      { kind: 'retry', tooltip: '发送失败，点击重试', retryable: false, failureLine: '发送失败，请重试' },
    ],
    [
      'a Kuaishou failure',
      failed({ sendError: 'x' }),
      'kuaishou',
      { kind: 'retry', tooltip: '发送失败', retryable: true },
    ],
    ['a sending echo', message({ sendStatus: 'sending' }), 'wechat', { kind: 'none' }],
    ['a visitor message', message({ from: 'visitor', sendStatus: 'failed' }), 'wechat', { kind: 'none' }],
  ])('marks %s', (_, entry, channel, mark) => {
    expect(statusMarkOf(entry, conversation(channel))).toEqual(mark);
  });
});
