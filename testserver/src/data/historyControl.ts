import { badRequest, notFound, ok } from '../envelope';
import type { Router } from '../router';
import { isoNanos } from './clock';
import type { Message } from './types';

const MAX_MESSAGES = 5000;

/**
 * Test control of long chat histories: older messages for a conversation, one minute apart going
 * back from its start, alternating visitor and agent, so a history reader has batches to page.
 */
export function historyControlRoutes(router: Router): Router {
  return router.add('POST', '/__control/conversations/:id/older-messages', (context) => {
    const { count, keywordEvery } = context.json<{ count?: unknown; keywordEvery?: unknown }>();
    if (typeof count !== 'number' || !Number.isInteger(count) || count < 1 || count > MAX_MESSAGES) {
      return badRequest(`count 必须是 1 到 ${MAX_MESSAGES} 的整数`);
    }
    const every = typeof keywordEvery === 'number' && keywordEvery >= 1 ? Math.floor(keywordEvery) : 0;
    const { data } = context.state;
    const conversation = data.conversations.find((candidate) => candidate.id === context.params.id);
    if (!conversation) return notFound('会话');
    const visitor = data.visitors.find((candidate) => candidate.id === conversation.visitorId);
    const agent = data.agents.find((candidate) => candidate.id === conversation.assignedAgentId);
    const start = Date.parse(conversation.startedAt);
    const older: Message[] = Array.from({ length: count }, (_, index) => {
      const fromVisitor = index % 2 === 0;
      const marked = every > 0 && (index + 1) % every === 0;
      return {
        id: `msg-${conversation.id}-older-${index + 1}`,
        conversationId: conversation.id,
        senderType: fromVisitor ? 'visitor' : 'agent',
        senderId: fromVisitor ? conversation.visitorId : (agent?.id ?? ''),
        senderName: fromVisitor ? (visitor?.name ?? '') : (agent?.name ?? ''),
        messageType: 'text',
        content: `${marked ? '发票 ' : ''}历史消息 ${index + 1}`,
        contentHtml: '',
        attachments: [],
        clientMessageId: '',
        quotedMessageId: '',
        status: 'sent',
        sentAt: isoNanos(start - (index + 1) * 60000, index),
      };
    });
    data.messages.push(...older);
    return ok({ added: older.length });
  });
}
