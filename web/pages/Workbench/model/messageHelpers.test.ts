// @vitest-environment jsdom
// The sanitiser takes its parser path here, as in the browser.
import { describe, expect, it } from 'vitest';
import { attachmentSentText, historyRangeParams, historyTypeParam, messageLinks } from './messageHistory';
import { mergeQuote, quoteFromMessage, senderLabel } from './messageQuote';
import type { ChatMessage } from './messageTypes';
import { summarizeSendBatch } from './sendBatch';

const NOW = Date.parse('2026-03-05T02:00:00Z');
const message = (fields: Partial<ChatMessage>): ChatMessage => ({
  from: 'agent',
  content: '',
  welcomeFormatting: false,
  time: '10:00',
  type: 'text',
  ...fields,
});

describe('summarizeSendBatch', () => {
  it('is not accepted while a message has only a local id', () => {
    const summary = summarizeSendBatch({ batchMessages: [{ id: 'm1' }, { id: 'local-x', clientMessageId: 'x' }] }, 'x');
    expect(summary).toMatchObject({ accepted: false, successful: false, completed: true, expectedTotal: 2 });
    expect(summary.requiredDeliveredMessageIds).toEqual(['m1']);
  });

  it('waits for the expected parts and for pending deliveries', () => {
    const partial = summarizeSendBatch({ messages: [{ id: 'm1' }], batchExpectedTotal: 2 }, 'b');
    expect(partial).toMatchObject({ accepted: true, completed: false, successful: false });
    const pending = summarizeSendBatch({ id: 'm1', channelDelivery: { status: 'pending' } }, 'b');
    expect(pending).toMatchObject({ final: false, successful: false });
    expect(pending.pendingMessages.map((entry) => entry.id)).toEqual(['m1']);
    const done = summarizeSendBatch({ messages: [{ id: 'm1' }], batchCompleted: true, expectedTotal: 'x' }, 'b');
    expect(done).toMatchObject({ expectedTotal: 1, completed: true, successful: true });
    const failed = summarizeSendBatch({}, 'b', [message({ id: 'm1', sendStatus: 'failed' })]);
    expect(failed).toMatchObject({ successful: false, failedMessages: [{ id: 'm1' }] });
  });
});

describe('quotes and labels', () => {
  it.each([
    [message({ id: 'a', content: ' hi \n there ' }), 'hi there'],
    [
      message({
        id: 'a',
        type: 'image',
        attachment: { name: 'a.png', size: '', type: 'image', url: 'https://x/a.png' },
      }),
      '[图片]',
    ],
    [
      message({ id: 'a', type: 'file', attachment: { name: '合同  v2.pdf', size: '', type: 'file' } }),
      '[文件] 合同 v2.pdf',
    ],
    [message({ id: 'a', content: '   ' }), '消息'],
  ])('quotes %o as %s', (quoted, summary) => {
    expect(quoteFromMessage(quoted).summary).toBe(summary);
  });

  it('keeps the image of a quote and labels senders', () => {
    const image = quoteFromMessage(
      message({ id: 'a', type: 'image', attachment: { name: 'a', size: '', type: 'image', url: 'u' } }),
    );
    expect(mergeQuote(image, { ...image, imageUrl: undefined, summary: 'new' })).toMatchObject({
      imageUrl: 'u',
      summary: 'new',
    });
    expect(mergeQuote(image, { ...image, id: 'b' })?.id).toBe('b');
    expect([
      senderLabel(message({ from: 'visitor' }), ''),
      senderLabel(message({ from: 'visitor' }), '上海｜张三'),
      senderLabel(message({ from: 'system' }), ''),
      senderLabel(message({}), '', '我'),
      senderLabel(message({ senderName: '小王' }), ''),
    ]).toEqual(['访客', '上海｜张三', '系统消息', '我', '小王']);
  });
});

describe('chat history helpers', () => {
  it('reads the links of the HTML a message is shown with', () => {
    const served = message({ content: 'c', unsanitizedHtml: '<p><a href="https://c.example/">c</a></p>' });
    expect(messageLinks(served)).toEqual(['https://c.example/']);
  });

  it('gives the range parameters', () => {
    expect(historyRangeParams('week', NOW)).toEqual({
      startAt: '2026-02-26T02:00:00.000Z',
      endAt: '2026-03-05T02:00:00.000Z',
    });
    expect(historyRangeParams('all', NOW)).toBeUndefined();
    expect([historyTypeParam('all'), historyTypeParam('image')]).toEqual([undefined, 'image']);
  });

  it.each([
    [{ name: 'a.png' }, 'image', '发送了图片：a.png'],
    [{ name: 'v.mp4', mediaType: 'video' }, 'file', '发送了视频：v.mp4'],
    [{ name: 'x.amr', mediaType: 'audio' }, undefined, '发送了语音：x.amr'],
    [{ name: 'doc' }, 'file', '发送了文件：doc'],
  ])('describes a sent %o', (attachment, type, text) => {
    expect(attachmentSentText(attachment, type)).toBe(text);
  });
});
