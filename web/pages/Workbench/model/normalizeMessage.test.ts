// @vitest-environment jsdom
// The sanitiser takes its parser path here, as in the browser.
import { describe, expect, it } from 'vitest';
import { getApiBaseUrl } from '../../../core/api/apiBase';
import { resolveAssetUrl } from '../../../core/api/assetUrl';
import { messageForms } from './fixtures';
import { messageHtml } from './messageHtml';
import { normalizeMessage, normalizeMessageBatch } from './normalizeMessage';

const fromApi = (path: string) => new URL(path, `${getApiBaseUrl()}/`).toString();

describe('normalizeMessage', () => {
  it('runs where the sanitiser has an HTML parser', () => {
    expect(typeof window.DOMParser).toBe('function');
  });

  it.each(messageForms)('reads the %s form', (_form, record) => {
    const message = normalizeMessage(record);
    expect(message).toMatchObject({
      id: 'm-1',
      conversationId: 'c-1',
      clientMessageId: 'cm-1',
      senderId: 'agent-7',
      senderType: 'agent',
      from: 'agent',
      content: '发送了图片：cat.png',
      welcomeFormatting: false,
      timestamp: '2026-03-05T01:25:00.000000500Z',
      senderName: '小王',
      senderAvatarUrl: resolveAssetUrl('/uploads/agent.png'),
      type: 'image',
      sendStatus: undefined,
      delivery: { state: 'accepted', version: 2, provider: 'douyin', retryable: false },
      deliveryVersion: 2,
      channelDelivery: undefined,
      quotedMessage: {
        id: 'm-0',
        from: 'visitor',
        type: 'text',
        summary: '在 吗？',
        recalled: false,
        unavailable: false,
      },
      attachment: { id: 'f-1', name: 'cat.png', size: '2 KB', url: fromApi('/files/cat.png'), type: 'image' },
    });
    expect(message.contentHtml).toBeUndefined();
    expect(message.time).toMatch(/^\d{2}:\d{2}$/);
  });

  it.each([
    ['a visitor message', { senderType: 'visitor', content: 'hi' }, 'visitor', 'text'],
    ['a system line', { senderType: 'system', content: '会话已转接' }, 'system', 'system'],
    ['a system kind', { senderType: 'agent', messageType: 'system' }, 'system', 'system'],
    [
      'a welcome sent with an agent identity',
      { senderType: 'system', messageType: 'welcome', agentName: '小王' },
      'agent',
      'text',
    ],
    [
      'a timeout notice without an agent identity',
      { senderType: 'system', messageType: 'agent_timeout' },
      'system',
      'system',
    ],
    [
      'a welcome image part',
      {
        senderType: 'system',
        type: 'image',
        sender_id: 'a',
        conversationId: 'c-1',
        clientMessageId: 'conversation-start:welcome:c-1:3:part:2',
      },
      'agent',
      'image',
    ],
    [
      'a voice message',
      { senderType: 'visitor', message_type: 'audio', attachment: { name: 'v.amr' } },
      'visitor',
      'voice',
    ],
    ['an unknown kind', { senderType: 'agent', type: 'sticker' }, 'agent', 'text'],
    ['a file named in the text', { content: '附件: 合同.pdf' }, 'agent', 'file'],
  ])('classifies %s', (_case, record, from, type) => {
    expect(normalizeMessage(record)).toMatchObject({ from, type });
  });

  it.each([
    [{ messageType: 'Rating.Invite' }, '客服邀请您对本次服务进行评价。'],
    [{ senderType: 'system', content: '请您对本次服务做出评价' }, '请您对本次服务做出评价'],
  ])('recognises a rating invitation: %o', (record, content) => {
    expect(normalizeMessage(record)).toMatchObject({ type: 'rating_invite', content });
  });

  it('keeps sanitised HTML only while it holds markup', () => {
    const rich = normalizeMessage({ contentHtml: '<p onclick="x()">Hi <b>you</b>[微笑]</p><script>bad()</script>' });
    expect(rich.content).toBe('Hi you\u{1F60A}bad()');
    expect(messageHtml(rich)).toBe('<p>Hi <b>you</b>[微笑]</p>bad()');
    expect(messageHtml(normalizeMessage({ content: 'no tags' }))).toBeUndefined();
    expect(messageHtml(normalizeMessage({ content: '<unknown>text</unknown>' }))).toBeUndefined();
    expect(normalizeMessage({ type: 'image', content: '' }).content).toBe('[图片]');
  });

  it('sanitises HTML when it is asked for, again when the content of an id changes', () => {
    const first = normalizeMessage({ id: 'm1', contentHtml: '<p>one<script>x()</script></p>' });
    expect(first.contentHtml).toBeUndefined();
    expect(messageHtml(first)).toBe('<p>onex()</p>');
    expect(messageHtml({ ...first })).toBe('<p>onex()</p>');
    expect(messageHtml(normalizeMessage({ id: 'm1', contentHtml: '<b>two</b>' }))).toBe('<b>two</b>');
    expect(messageHtml({ ...first, contentHtml: '<i>own</i>' })).toBe('<i>own</i>');
  });

  it('keeps formatting and drops video in a welcome message', () => {
    const welcome = normalizeMessage({
      message_type: 'welcome',
      content_html: '<p style="color: red">Hi<s>old</s><video src="/v.mp4"></video></p>',
    });
    expect(welcome.welcomeFormatting).toBe(true);
    expect(messageHtml(welcome)).toBe('<p style="color: red">Hi<s>old</s></p>');
  });

  it.each([
    [
      'a legacy failure with its reason',
      { senderType: 'agent', channelDelivery: { status: 'error', errorMessage: '限流' } },
      'failed',
      '限流',
    ],
    [
      'a legacy failure told by the message',
      { senderType: 'agent', status: 'failed', channelDeliveryError: '超时' },
      'failed',
      '超时',
    ],
    ['a pending legacy status', { senderType: 'agent', deliveryStatus: 'processing' }, 'pending', undefined],
    [
      'a failure of a system message',
      { senderType: 'system', status: 'failed', channelDeliveryError: 'x' },
      undefined,
      'x',
    ],
  ])('derives the send status of %s', (_case, record, sendStatus, sendError) => {
    expect(normalizeMessage(record)).toMatchObject({ sendStatus, sendError });
  });

  it('reads the legacy channel form', () => {
    expect(
      normalizeMessage({
        deliveryVersion: 2,
        channelDelivery: { status: 'Delivered', limitText: '48h', retryable: 'no' },
      }).channelDelivery,
    ).toEqual({
      status: 'delivered',
      error: '',
      attempted: true,
      deliveryCertainty: undefined,
      deliveryVersion: 2,
      errorCode: undefined,
      retryable: undefined,
      nextRetryAt: undefined,
      limitText: '48h',
    });
  });

  it('reads quotes that are gone, and takes the part number of a multi-part send', () => {
    const recalled = normalizeMessage({
      quotedMessage: { messageId: 'q', status: 'recalled', type: 'image', imageUrl: 'https://x/a.png' },
    });
    expect(recalled.quotedMessage).toMatchObject({
      summary: '原消息已撤回',
      recalled: true,
      unavailable: true,
      imageUrl: 'https://x/a.png',
    });
    expect(normalizeMessage({ quoted_message: { id: 'q', unavailable: true } }).quotedMessage?.summary).toBe(
      '原消息不可用',
    );
    expect(normalizeMessage({ quotedMessage: { summary: 'no id' } }).quotedMessage).toBeUndefined();
    expect(normalizeMessage({ clientMessageId: 'base-1:part:3' }).batchPartIndex).toBe(3);
    expect(normalizeMessage({ clientMessageId: 'base-1:part:3', batch_part_index: 2 }).batchPartIndex).toBe(2);
  });

  it('names a visitor message by the visitor identity', () => {
    const message = normalizeMessage({
      senderType: 'visitor',
      senderName: 'raw',
      visitorIdentityVersion: 1,
      visitorIdentityMode: 'random',
      visitorDisplayName: '小红',
      visitorDisplayAvatarUrl: 'https://cdn.example/red.png',
      visitorIdentityStyleId: 's1',
      widgetStyleId: 's1',
    });
    expect(message).toMatchObject({ senderName: '小红', senderAvatarUrl: 'https://cdn.example/red.png' });
  });

  it('resolves relative attachment addresses and sizes', () => {
    const message = normalizeMessage({ attachments: [{ name: 'a.mp4', url: 'files/a.mp4', size: ' 3 MB ' }] });
    expect(message.attachment).toEqual({ name: 'a.mp4', url: fromApi('files/a.mp4'), size: '3 MB', type: 'video' });
    expect(normalizeMessage({ attachment: { url: '//cdn/x', type: 'image' } }).attachment).toMatchObject({
      name: '附件',
      url: fromApi('//cdn/x'),
      type: 'image',
    });
  });
});

describe('normalizeMessageBatch', () => {
  it('reads batches and single results, dropping entries without any id', () => {
    expect(
      normalizeMessageBatch({ batchMessages: [{ id: 'a' }, { clientMessageId: 'b' }, { content: 'x' }] }).length,
    ).toBe(2);
    expect(normalizeMessageBatch({ messages: [{ id: 'a' }] })[0]?.id).toBe('a');
    expect(normalizeMessageBatch({ id: 'single' })[0]?.id).toBe('single');
    expect(normalizeMessageBatch(null)).toEqual([]);
  });
});
