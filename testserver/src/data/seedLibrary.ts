import { isoNanos } from './clock';
import { DEMO_MERCHANT } from './seedAgents';
import type { AgentWelcome, QuickReply, QuickReplyGroup, WidgetStyle } from './types';

/** Quick-reply groups and replies: a shared team library and the owner's personal one. */
export function seedQuickReplies(base: number): { groups: QuickReplyGroup[]; replies: QuickReply[] } {
  const at = isoNanos(base - 7 * 86400000, 1);
  const group = (
    id: string,
    name: string,
    scope: QuickReplyGroup['scope'],
    sortOrder: number,
    legacy = false,
  ): QuickReplyGroup => ({
    id,
    merchantId: DEMO_MERCHANT.id,
    scope,
    ownerAgentId: scope === 'personal' ? 'a-1001' : '',
    name,
    sortOrder,
    enabled: true,
    createdAt: at,
    updatedAt: at,
    legacyForm: legacy,
  });
  const groups = [
    group('g-8001', '问候', 'team', 1),
    group('g-8002', '售后', 'team', 2, true),
    group('g-8003', '我的常用', 'personal', 1),
  ];
  const reply = (
    id: string,
    categoryId: string,
    title: string,
    contentHtml: string,
    extra: Partial<QuickReply> = {},
  ): QuickReply => {
    const owner = groups.find((candidate) => candidate.id === categoryId);
    return {
      id,
      merchantId: DEMO_MERCHANT.id,
      categoryId,
      scope: owner?.scope ?? 'team',
      ownerAgentId: owner?.ownerAgentId ?? '',
      resourceType: 'reply',
      title,
      contentHtml,
      content: contentHtml.replace(/<[^>]+>/g, ''),
      fileId: '',
      fileName: '',
      fileUrl: '',
      fileSize: 0,
      fileMimeType: '',
      tags: [],
      enabled: true,
      sortOrder: 0,
      createdAt: at,
      updatedAt: at,
      legacyForm: false,
      ...extra,
    };
  };
  const replies = [
    reply('q-8101', 'g-8001', '欢迎语', '<p>您好，欢迎咨询 Velmora，请问有什么可以帮您？</p>', {
      sortOrder: 1,
      tags: ['问候'],
    }),
    reply('q-8102', 'g-8001', '稍等', '<p>请稍等，我马上为您查询。</p>', { sortOrder: 2 }),
    reply('q-8103', 'g-8002', '退货流程', '<p>退货请在订单页申请，审核后寄回即可。</p>', {
      legacyForm: true,
      tags: ['售后', '退货'],
    }),
    reply('q-8104', 'g-8002', '', '', {
      resourceType: 'file',
      fileId: 'f-9001',
      fileName: 'filter.png',
      fileUrl: '/uploads/demo/filter.png',
      fileSize: 68,
      fileMimeType: 'image/png',
      content: '',
      legacyForm: true,
    }),
    reply('q-8105', 'g-8003', '我的签名', '', { content: '林晓\nVelmora 客服' }),
  ];
  return { groups, replies };
}

export function seedWidgetStyles(): WidgetStyle[] {
  return [
    {
      id: 'style-default',
      name: '默认样式',
      randomVisitorIdentityEnabled: false,
      merchantMessages: [
        { id: 'w-1', messageType: 'message', content: '<p>您好，欢迎光临 Velmora！</p>', delaySeconds: 0 },
        { id: 'w-2', messageType: 'message', content: '<p>有任何问题都可以问我哦。</p>', delaySeconds: 3 },
      ],
    },
    {
      id: 'style-corvane',
      name: '经典样式',
      randomVisitorIdentityEnabled: true,
      merchantMessages: [{ id: 'w-3', messageType: 'message', content: '<p>欢迎来到经典店铺。</p>', delaySeconds: 0 }],
    },
  ];
}

export function seedAgentWelcomes(): AgentWelcome[] {
  return [
    {
      agentId: 'a-1001',
      styleId: 'style-default',
      usingMerchantDefault: false,
      messages: [
        { id: 'w-101', messageType: 'message', content: '<p>我是林晓，很高兴为您服务。</p>', delaySeconds: 0 },
        {
          id: 'w-102',
          messageType: 'message',
          content: '<p><img src="/uploads/demo/filter.png" alt="新品"></p>',
          delaySeconds: 2,
        },
      ],
    },
  ];
}
