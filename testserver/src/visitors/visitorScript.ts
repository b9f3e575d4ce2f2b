import type { VisitorMessageInput } from './visitorActions';

/** What simulated visitors are, say and send: every message type the workbench shows. */

export const VISITOR_NAMES = ['', '王芳', '刘洋', '', '陈静', '杨磊', '', '赵敏', '黄涛', '周婷'];
export const CHANNELS = ['web', 'wechat', 'h5', 'douyin', 'official_account', 'mini_program', 'baidu'];
export const CITIES = ['上海', '北京', '广州', '深圳', '杭州', '成都', '武汉', '南京'];
export const PAGES = ['/', '/products/air', '/pricing', '/activity/spring', '/support/filter', '/cart'];

const QUESTIONS = [
  '你好，在吗？',
  '这款净化器适合多大的房间？',
  '今天下单什么时候发货？',
  '可以开发票吗？',
  '滤网有现货吗[微笑]',
  '好的，谢谢[抱拳]',
];

const DEMO = '/uploads/demo';

/** The message kinds in the order a simulated visitor goes through them. */
export function visitorMessage(index: number, attachmentId: string): VisitorMessageInput {
  const text = QUESTIONS[index % QUESTIONS.length] ?? '';
  const file = (name: string, mimeType: string, size: number) => [
    { id: attachmentId, name, mimeType, size, url: `${DEMO}/${name}` },
  ];
  switch (index % 7) {
    case 2:
      return { messageType: 'image', attachments: file('filter.png', 'image/png', 68) };
    case 3:
      return {
        messageType: 'text',
        content: '请看一下订单：型号 A1，数量 2',
        contentHtml: '<p>请看一下订单：<strong>型号 A1</strong>，数量 <em>2</em></p>',
      };
    case 4:
      return { messageType: 'voice', attachments: file('question.mp3', 'audio/mpeg', 4096) };
    case 5:
      return { messageType: 'file', attachments: file('manual.pdf', 'application/pdf', 20480) };
    case 6:
      return { messageType: 'video', attachments: file('install.mp4', 'video/mp4', 1048576) };
    default:
      return { messageType: 'text', content: text };
  }
}

/** A deterministic random source (mulberry32): the same seed gives the same visitors. */
export function seededRandom(seed: number): () => number {
  let value = seed >>> 0;
  return () => {
    value = (value + 0x6d2b79f5) >>> 0;
    let mixed = Math.imul(value ^ (value >>> 15), 1 | value);
    mixed = (mixed + Math.imul(mixed ^ (mixed >>> 7), 61 | mixed)) ^ mixed;
    return ((mixed ^ (mixed >>> 14)) >>> 0) / 4294967296;
  };
}
