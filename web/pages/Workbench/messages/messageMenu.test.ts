import { describe, expect, it } from 'vitest';
import type { ChatMessage } from '../model/messageTypes';
import { messageMenuGroups, type MessageMenuRules } from './messageMenu';

const message = (fields: Partial<ChatMessage>): ChatMessage => ({
  from: 'visitor',
  content: '',
  welcomeFormatting: false,
  time: '09:00',
  type: 'text',
  ...fields,
});
const image = (url?: string) => ({ name: '图.png', size: '1 KB', type: 'image' as const, url });
const open: MessageMenuRules = { interactionPending: false, canQuote: true, canRecall: true };

describe('message context menu', () => {
  it.each<[string, ChatMessage, MessageMenuRules, string[][]]>([
    [
      'an image with an address',
      message({ type: 'image', attachment: image('https://cdn.test/a.png') }),
      open,
      [['copyImage', 'saveImage'], ['quote']],
    ],
    ['an image still without address', message({ type: 'image', attachment: image() }), open, [['quote']]],
    ['an agent text', message({ from: 'agent', content: '您好' }), open, [['copyText'], ['quote'], ['recall']]],
    [
      'a text while an interaction is pending',
      message({ content: '您好' }),
      { ...open, interactionPending: true },
      [['copyText']],
    ],
    [
      'a visitor image nobody may quote',
      message({ type: 'image', attachment: image('/uploads/a.png') }),
      { ...open, canQuote: false },
      [['copyImage', 'saveImage']],
    ],
    ['a blank text', message({ content: '  ' }), { ...open, canQuote: false }, []],
    ...['failed', 'unknown', 'sending'].map((sendStatus): [string, ChatMessage, MessageMenuRules, string[][]] => [
      `an echo whose send is ${sendStatus}`,
      message({ from: 'agent', id: 'local-s-1', clientMessageId: 's-1', sendStatus }),
      { ...open, canQuote: false, canRecall: false, canDiscard: true },
      sendStatus === 'sending' ? [] : [['discard']],
    ]),
  ])('%s', (_, chosen, rules, groups) => {
    expect(messageMenuGroups(chosen, rules)).toEqual(groups);
  });
});
