import type { ChatMessage } from '../model/messageTypes';
import { isLocalEchoId } from '../model/messageIdentity';
import { NO_QUOTE_OR_RECALL_CHANNELS } from '../replyGates/replyGate';

export interface RecallContext {
  conversationId?: string;
  agentId?: string;
  channel: string;
  closed: boolean;
  /** Seen in the recent tab. */
  recent: boolean;
}

export function canRecallMessage(context: RecallContext, message: ChatMessage): boolean {
  return (
    Boolean(context.conversationId && context.agentId) &&
    !context.closed &&
    !context.recent &&
    !NO_QUOTE_OR_RECALL_CHANNELS.has(context.channel) &&
    message.from === 'agent' &&
    message.senderId === context.agentId &&
    message.sendStatus !== 'sending' &&
    !isLocalEchoId(message.id)
  );
}

export function canQuoteMessage(context: { repliable: boolean; channel: string }, message: ChatMessage): boolean {
  return (
    context.repliable &&
    !NO_QUOTE_OR_RECALL_CHANNELS.has(context.channel) &&
    !isLocalEchoId(message.id) &&
    (!message.sendStatus || message.sendStatus === 'sent')
  );
}

export const RECALL_DIALOG = {
  title: '撤回这条消息？',
  content: '撤回后客服聊天窗口和聊天记录中都不再显示，但后台仍保留审计数据。',
  okText: '确认撤回',
  cancelText: '取消',
  done: '消息已撤回',
  failed: '消息撤回失败，请重试',
} as const;
