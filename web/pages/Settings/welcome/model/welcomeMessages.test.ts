// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  createWelcomeMessage,
  modeRecordOf,
  prepareWelcomeMessages,
  previewTimeLabel,
  removeWelcomeMessage,
  welcomeRecordOf,
  type WelcomeMessage,
} from './welcomeMessages';

const message = (content: string, delaySeconds: number, id = content): WelcomeMessage => ({
  id,
  messageType: 'message',
  content,
  delaySeconds,
});

describe('prepareWelcomeMessages', () => {
  it.each<[string, WelcomeMessage[], [string, number][]]>([
    [
      'an empty first message is dropped and the next goes at once',
      [message('', 0), message('<p>b</p>', 7)],
      [['<p>b</p>', 0]],
    ],
    ['blank paragraphs count as empty', [message('<p> </p><p><br></p>', 0)], []],
    [
      'an image alone is kept',
      [message('<p><img src="/a.png" alt="a"></p>', 0)],
      [['<p><img src="/a.png" alt="a"></p>', 0]],
    ],
    [
      'delays 1 and 600 pass',
      [message('<p>a</p>', 0), message('<p>b</p>', 1), message('<p>c</p>', 600)],
      [
        ['<p>a</p>', 0],
        ['<p>b</p>', 1],
        ['<p>c</p>', 600],
      ],
    ],
    [
      'handlers and video are removed, colours kept',
      [message('<p style="color: #ff0000" onclick="x()">a</p><video src="/v.mp4"></video>', 0)],
      [['<p style="color: #ff0000">a</p>', 0]],
    ],
  ])('%s', (_name, list, expected) => {
    expect(prepareWelcomeMessages(list).map((item) => [item.content, item.delaySeconds])).toEqual(expected);
  });

  it.each<[string, WelcomeMessage[], string]>([
    [
      'five messages',
      Array.from({ length: 5 }, (_, index) => message(`<p>${index}</p>`, 1)),
      '客服欢迎语最多添加 4 条',
    ],
    [
      'a cleared delay, counted among the non-empty',
      [message('', 0), message('<p>a</p>', 0), message('<p>b</p>', 0)],
      '第 2 条欢迎语的间隔需为 1–600 秒的整数',
    ],
    ['601 seconds', [message('<p>a</p>', 0), message('<p>b</p>', 601)], '第 2 条欢迎语的间隔需为 1–600 秒的整数'],
    ['a fraction', [message('<p>a</p>', 0), message('<p>b</p>', 1.5)], '第 2 条欢迎语的间隔需为 1–600 秒的整数'],
    [
      'not a number',
      [message('<p>a</p>', 0), message('<p>b</p>', Number.NaN)],
      '第 2 条欢迎语的间隔需为 1–600 秒的整数',
    ],
  ])('fails for %s', (_name, list, text) => {
    expect(() => prepareWelcomeMessages(list)).toThrow(text);
  });
});

describe('the list being edited', () => {
  it('a new message waits 1 s unless it is the first; deleting the first makes the next go at once', () => {
    expect(createWelcomeMessage(0)).toMatchObject({
      id: expect.stringMatching(/^welcome-\d+-[0-9a-z]{1,8}$/),
      delaySeconds: 0,
    });
    expect(createWelcomeMessage(2).delaySeconds).toBe(1);
    const list = [message('a', 0), message('b', 5), message('c', 9)];
    expect(removeWelcomeMessage(list, 'a').map((item) => item.delaySeconds)).toEqual([0, 9]);
  });

  it('the preview adds the delays up', () => {
    expect(previewTimeLabel([message('a', 0), message('b', 5), message('c', 10)])).toEqual([
      '接通后立即发送',
      '接通约 5 秒后发送',
      '接通约 15 秒后发送',
    ]);
  });
});

describe('welcome answers', () => {
  const record = { styleId: 's-1', messages: [message('a', 0)], usingMerchantDefault: false };
  it.each([
    ['another style', { ...record, styleId: 's-2' }],
    ['no message list', { styleId: 's-1', usingMerchantDefault: false }],
    ['no mode flag', { styleId: 's-1', messages: [] }],
    ['no data', undefined],
  ])('%s is a mismatch', (_name, data) => {
    expect(() => welcomeRecordOf(data, 's-1')).toThrow('欢迎语风格不匹配，请重新加载');
  });

  it('a mode answer must carry the asked mode', () => {
    expect(modeRecordOf(record, 's-1', false).messages).toHaveLength(1);
    expect(() => modeRecordOf(record, 's-1', true)).toThrow('欢迎语来源切换失败，请重新加载');
  });
});
