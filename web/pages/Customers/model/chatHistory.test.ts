import { describe, expect, it } from 'vitest';
import { entryOf, messageAt, rowOf } from '../testing/records';
import { loadChatHistoryPage, toHistoryMessages, type ChatHistoryQuery } from './chatHistory';
import { chatHistoryStep, CLOSED_HISTORY } from './chatHistoryState';

const NOW = new Date(2026, 2, 5, 15, 0).getTime();
const MINUTES_INTO_TODAY = 15 * 60;
const row = rowOf({ name: '张伟' });
const entry = entryOf({ assignedAgentId: 'a-1', assignedAgentName: '林晓' });
const all: ChatHistoryQuery = { page: 1, filter: 'all', range: 'all', keyword: '' };

/** A conversation of `count` messages, newest first, one minute apart; the reader records its calls. */
function conversation(count: number, minutesAgo: (index: number) => number | undefined = (index) => index) {
  const messages = Array.from({ length: count }, (_, index) => {
    const ago = minutesAgo(index);
    return ago === undefined ? { ...messageAt(index, NOW, 0), sentAt: undefined } : messageAt(index, NOW, ago);
  });
  const calls: { limit: number; offset: number; messageType?: string }[] = [];
  const read = async (params: { limit: number; offset: number; messageType?: string }) => {
    calls.push(params);
    return messages.slice(params.offset, params.offset + params.limit);
  };
  return { read, calls };
}

describe('reading the chat history in batches', () => {
  it.each([
    ['a short batch ends the reading', 60, () => 0, all, 1, 60],
    ['2,600 messages stop at 25 batches', 2600, (index: number) => index, all, 25, 2500],
    [
      'today: 100 of today and an older 101st read two batches',
      150,
      (index: number) => (index < 100 ? index : MINUTES_INTO_TODAY + index),
      { ...all, range: 'today' as const },
      2,
      100,
    ],
    [
      'a message without a time ends a ranged reading and never matches',
      300,
      (index: number) => (index === 99 ? undefined : index),
      { ...all, range: 'week' as const },
      1,
      99,
    ],
    [
      'without a range a message without a time matches like any other',
      150,
      (index: number) => (index === 99 ? undefined : index),
      all,
      2,
      150,
    ],
  ])('%s', async (_, count, ago, query, batches, total) => {
    const { read, calls } = conversation(count, ago);
    const page = await loadChatHistoryPage(read, row, entry, query, NOW);
    expect(calls.length).toBe(batches);
    expect(calls.at(-1)).toMatchObject({ limit: 100, offset: (batches - 1) * 100 });
    expect(page.total).toBe(total);
  });

  it.each([
    ['page 30 of 300 matches is the last ten', 300, 30, 10, false],
    ['page 1 of 300 has more', 300, 1, 10, true],
    ['page 4 of 25 matches is empty', 25, 4, 0, false],
  ])('%s', async (_, count, pageNumber, shown, hasMore) => {
    const { read } = conversation(count);
    const page = await loadChatHistoryPage(read, row, entry, { ...all, page: pageNumber }, NOW);
    expect([page.messages.length, page.hasMore]).toEqual([shown, hasMore]);
  });

  it('sends the filter as message type, keeps matches of its own conversation and of the keyword', async () => {
    const messages = [
      messageAt(1, NOW, 1, { content: '发票怎么开' }),
      messageAt(2, NOW, 2, { content: '发票', conversationId: 'c-9' }),
      messageAt(3, NOW, 3, { content: '你好' }),
    ];
    const calls: unknown[] = [];
    const read = async (params: unknown) => (calls.push(params), messages);
    const page = await loadChatHistoryPage(read, row, entry, { ...all, filter: 'text', keyword: ' 发票 ' }, NOW);
    expect(calls).toEqual([{ limit: 100, offset: 0, messageType: 'text' }]);
    expect(page.messages.map((message) => message.id)).toEqual(['m-1']);
  });

  it('a failed batch fails the load', async () => {
    const read = async () => {
      throw new Error('请求失败：500');
    };
    await expect(loadChatHistoryPage(read, row, entry, all, NOW)).rejects.toThrow('请求失败：500');
  });
});

describe('naming the messages', () => {
  it.each([
    ['a visitor message without a sender name', { senderType: 'visitor' }, '张伟', 'visitor'],
    ['an agent message without one', { senderType: 'agent' }, '林晓', 'agent'],
    ['a system message without one', { senderType: 'system', messageType: 'system' }, undefined, 'system'],
    ['a message with its own name', { senderType: 'agent', senderName: '周宁' }, '周宁', 'agent'],
  ])('%s', (_, extra, senderName, from) => {
    const [message] = toHistoryMessages([messageAt(1, NOW, 1, extra)], row, entry);
    expect(message).toMatchObject({ senderName, from });
  });

  it.each([
    [
      'an image by its attachment',
      { messageType: 'image', content: '', attachments: [{ name: 'a.png' }] },
      'image',
      '[图片]',
    ],
    ['audio as voice', { messageType: 'audio', content: '' }, 'voice', '[语音]'],
    ['an unknown type as text', { messageType: 'card', content: '卡片' }, 'text', '卡片'],
    ['rich text as its plain text', { contentHtml: '<p>你<strong>好</strong></p>' }, 'text', '你好'],
    ['typed angle brackets as typed', { content: '价格 a<b 且 c>d 对吗' }, 'text', '价格 a<b 且 c>d 对吗'],
  ])('%s', (_, extra, type, content) => {
    const [message] = toHistoryMessages([messageAt(1, NOW, 1, extra)], row, entry);
    expect(message).toMatchObject({ type, content });
  });
});

describe('reading a server message in either spelling', () => {
  const SENT = '2026-03-05T06:30:00.000Z';
  it.each([
    ['its sender type', { senderType: undefined, sender_type: 'agent' }, { from: 'agent', senderType: 'agent' }],
    ['its conversation', { conversationId: undefined, conversation_id: 'c-9' }, { conversationId: 'c-9' }],
    ['when it was sent', { sentAt: undefined, sent_at: SENT }, { timestamp: SENT }],
    ['when it was written', { sentAt: undefined, created_at: SENT }, { timestamp: SENT }],
  ])('%s in snake_case', (_, extra, expected) => {
    const [message] = toHistoryMessages([messageAt(1, NOW, 1, extra)], row, entry);
    expect(message).toMatchObject(expected);
  });
});

describe('the drawer state through a load', () => {
  const loaded = chatHistoryStep(chatHistoryStep(CLOSED_HISTORY, { kind: 'open', entryId: 'c-1' }), {
    kind: 'loaded',
    query: all,
    page: { messages: [toHistoryMessages([messageAt(1, NOW, 1)], row, entry)[0]!], hasMore: false, total: 1 },
  });

  it('shows the asked filter while loading, and goes back to the shown one when the load fails', () => {
    const start = chatHistoryStep(loaded, {
      kind: 'start',
      entryId: 'c-1',
      conversation: { id: 'c-1' },
      query: { ...all, filter: 'image', keyword: '图' },
    });
    expect(start).toMatchObject({ filter: 'image', keyword: '图', loading: true, total: 1 });
    const failed = chatHistoryStep(start, { kind: 'failed' });
    expect(failed).toMatchObject({ filter: 'all', keyword: '', page: 1, loading: false, total: 1 });
    expect(failed.messages).toBe(loaded.messages);
  });

  it('a close forgets everything', () => {
    expect(chatHistoryStep(loaded, { kind: 'close' })).toEqual(CLOSED_HISTORY);
  });
});
