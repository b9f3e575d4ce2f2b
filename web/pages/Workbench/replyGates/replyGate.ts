import type { ReplyState } from '../../../core/api/client/conversations';
import type { ConversationItem } from '../model/conversationTypes';
import { conversationPresenceView } from '../../../core/visitors/visitorPresence';

/** What decides whether the agent may write into the displayed conversation. */
export interface ReplyGateInputs {
  conversationStatus: string;
  agentPostCloseReply: boolean;
  visitorStatus: string;
  visitorBlocked: boolean;
  currentAgentCanReply: boolean;
  agentHasId: boolean;
  assignedToCurrent: boolean;
}

export interface CurrentAgent {
  id?: string;
  /** Defaults to "offline". */
  status?: string;
}

/** Channels whose reply window the server reports as a reply state. */
export const REPLY_STATE_CHANNELS: ReadonlySet<string> = new Set(['official_account', 'mini_program', 'wecom']);
/** Channels that offer neither quoting nor recalling. */
export const NO_QUOTE_OR_RECALL_CHANNELS: ReadonlySet<string> = new Set([
  'official_account',
  'mini_program',
  'redbook',
  'douyin',
  'kuaishou',
  'tiktok',
]);

export function replyGateInputs(
  conversation: ConversationItem,
  agent: CurrentAgent,
  now = Date.now(),
): ReplyGateInputs {
  const agentHasId = Boolean(agent.id);
  return {
    conversationStatus: conversation.status,
    agentPostCloseReply: conversation.messageCapabilities?.agentPostCloseReply === true,
    visitorStatus: conversation.visitorStatus ?? '',
    visitorBlocked: conversationPresenceView(conversation, now).state === 'blocked',
    currentAgentCanReply: agentHasId && (agent.status || 'offline') !== 'offline',
    agentHasId,
    assignedToCurrent: agentHasId && conversation.assignedAgentId === agent.id,
  };
}

const BLOCKED_VISITOR_STATUSES = new Set(['blocked', 'blacklisted']);

export function canReplyToConversation(inputs: ReplyGateInputs): boolean {
  const status = inputs.conversationStatus;
  const open = status === 'active' || (inputs.agentPostCloseReply && (status === 'closed' || status === 'resolved'));
  return (
    open &&
    inputs.currentAgentCanReply &&
    inputs.assignedToCurrent &&
    !BLOCKED_VISITOR_STATUSES.has(inputs.visitorStatus.trim().toLowerCase())
  );
}

export function replyDisabledReason(inputs: ReplyGateInputs): string {
  if (!inputs.agentHasId) return '缺少当前客服身份，不能发送消息';
  if (!inputs.currentAgentCanReply) return '当前客服处于离线状态，请先切换为在线、忙碌或离开';
  if (inputs.conversationStatus === 'queue') return '请先接入会话再回复';
  if (!inputs.assignedToCurrent) return '当前会话未分配给你，不能回复';
  if (inputs.visitorBlocked) return '访客已拉黑，不能发送消息';
  if (inputs.conversationStatus === 'closed' && !inputs.agentPostCloseReply)
    return '当前服务端不支持已结束会话追加消息';
  return '当前会话不可回复';
}

export type ReplyPolicy = 'wechat_policy' | 'wecom_policy' | 'visitor_presence' | 'unresolved';

export function resolveReplyPolicy(
  onReplyStateChannel: boolean,
  state: ReplyState | undefined,
  channel: string,
): ReplyPolicy {
  if (channel === 'wecom') {
    return state?.applicable === true && state.deliveryMode === 'wecom_native_kf' ? 'wecom_policy' : 'unresolved';
  }
  if (onReplyStateChannel) {
    if (!state) return 'unresolved';
    return state.applicable ? 'wechat_policy' : 'visitor_presence';
  }
  return 'visitor_presence';
}
