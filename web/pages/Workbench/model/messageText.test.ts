// @vitest-environment jsdom
// The sanitiser takes its parser path here, as in the browser.
import { describe, expect, it } from 'vitest';
import { sentRowText } from '../send/sentRowText';
import { messageNoticeText } from '../store/messageFrames';
import { lastMessageText } from './conversationText';
import { messageHtml } from './messageHtml';
import { quoteFromMessage, readQuotedMessage } from './messageQuote';
import { normalizeMessage } from './normalizeMessage';

const SMILE = '\u{1F60A}';

describe('what a message says', () => {
  it.each([
    ['typed tags', { content: '<b>粗体</b>写法' }, '<b>粗体</b>写法', undefined],
    [
      'an e-mail in angle brackets',
      { content: '我的邮箱是<abc@qq.com>请回复' },
      '我的邮箱是<abc@qq.com>请回复',
      undefined,
    ],
    ['comparisons', { content: '价格 a<b 且 c>d 对吗' }, '价格 a<b 且 c>d 对吗', undefined],
    ['typed entities', { content: '写 &lt;u&gt; 就行' }, '写 &lt;u&gt; 就行', undefined],
    ['a face code beside a bracket', { content: '[微笑]<3' }, `${SMILE}<3`, undefined],
    ['rich text of the record', { contentHtml: '<i>斜体</i> &lt;u&gt;' }, '斜体 <u>', '<i>斜体</i> &lt;u&gt;'],
    [
      'rich text beside its plain copy',
      { content: '加粗', content_html: '<p><b>加粗</b></p>' },
      '加粗',
      '<p><b>加粗</b></p>',
    ],
    [
      'a welcome message, written as HTML',
      { messageType: 'welcome', content: '<p>欢迎<b>光临</b></p>' },
      '欢迎光临',
      '<p>欢迎<b>光临</b></p>',
    ],
  ])('%s', (_case, record, content, html) => {
    const message = normalizeMessage({ id: `m-${_case}`, senderType: 'visitor', ...record });
    expect(message.content).toBe(content);
    expect(messageHtml(message)).toBe(html);
  });

  it.each([
    ['typed tags', { content: '<b>粗体</b>写法' }, '<b>粗体</b>写法'],
    ['rich text, its entities read once', { contentHtml: '<i>斜体</i> &lt;u&gt;' }, '斜体 <u>'],
    ['a face code', { content: '好的[微笑]' }, `好的${SMILE}`],
  ])('a notice and a quote show the plain text once: %s', (_case, record, text) => {
    const message = normalizeMessage({ id: 'm-1', senderType: 'visitor', ...record });
    expect(messageNoticeText(message)).toBe(text);
    expect(quoteFromMessage(message).summary).toBe(text);
  });

  it.each([
    ['a face code', '表情[微笑]了', `表情${SMILE}了`],
    ['typed angle brackets', '价格 a<b 且 c>d', '价格 a<b 且 c>d'],
  ])('a quote under a bubble reads as its quote bar does: %s', (_case, summary, shown) => {
    expect(readQuotedMessage({ quotedMessage: { id: 'q-1', summary } })?.summary).toBe(shown);
  });

  it.each([
    ['typed text', { content: '<b>粗体</b>写法' }, '<b>粗体</b>写法'],
    ['rich text', { content: '加粗', contentHtml: '<p><b>加粗</b></p>' }, '加粗'],
    ['a server summary', { summary: '<p>摘要</p>' }, '摘要'],
  ])('a conversation row reads its last message as a message: %s', (_case, lastMessage, text) => {
    expect(lastMessageText({ lastMessage })).toBe(text);
  });

  it.each([
    ['typed comparisons', undefined, '价格 a<b 且 c>d 对吗', '价格 a<b 且 c>d 对吗'],
    ['rich text', '<p><b>加粗</b> &lt;u&gt;</p>', '加粗 <u>', '加粗 <u>'],
    ['a picture alone', '<p><img src="https://cdn.example/a.png"></p>', '', '[图片]'],
    ['rich text with nothing to show', '<p> </p>', '', '[富文本]'],
  ])("the row text of the agent's own send: %s", (_case, html, text, shown) => {
    expect(sentRowText(html, text)).toBe(shown);
  });

  it.each([
    ['javascript:', 'javascript:alert(1)', undefined],
    ['file:', 'file:///etc/passwd', undefined],
    ['a server data: address', 'data:image/svg+xml,<svg onload=alert(1)>', undefined],
    ['a server blob: address', 'blob:https://evil.example/1', undefined],
    ['a control character', 'https://cdn.example/a\u0000.png', undefined],
    ['https', 'https://cdn.example/a.png', 'https://cdn.example/a.png'],
  ])('an attachment address by the link rule: %s', (_case, url, kept) => {
    const image = normalizeMessage({ messageType: 'image', attachments: [{ name: 'a.png', url }] });
    expect(image.attachment?.url).toBe(kept);
    const quote = readQuotedMessage({ quotedMessage: { id: 'q', messageType: 'image', imageUrl: url } });
    expect(quote?.imageUrl).toBe(kept);
  });
});
