import type { ConversationItem, WorkbenchTab } from '../model/conversationTypes';
import { hasRating } from '../model/conversationRating';
import { conversationPresenceView, visitorPresenceView } from '../../../core/visitors/visitorPresence';
import { trimmedString } from '../../../core/records/readers';

/** Who acts: the signed-in agent's id and status ("" when unknown). */
export interface Actor {
  id: string;
  status: string;
}

/** A guard answers with the reason it refuses, or nothing when the action may run. */
export type Refusal = string | undefined;

export function closeRefusal(conversation: ConversationItem, tab: WorkbenchTab, actor: Actor): Refusal {
  if (tab === 'recent') return '最近会话为只读记录，不能结束会话';
  if (conversation.status !== 'active') return '会话已结束，只能查看轨迹和聊天记录';
  const status = actor.status.trim().toLowerCase();
  if (!status || status === 'offline') return '当前客服处于离线状态，请先切换为在线、忙碌或离开';
  if (!actor.id) return '缺少当前客服身份，不能发送消息';
  if (conversation.assignedAgentId !== actor.id) return '当前会话未分配给你，不能结束';
  return undefined;
}

export function claimRefusal(conversation: ConversationItem, tab: WorkbenchTab, now: number): Refusal {
  if (tab === 'recent') return '最近会话为只读记录，不能接入会话';
  const presence = visitorPresenceView(conversation, now).state;
  if (conversation.status === 'queue' && presence === 'online') return undefined;
  if (conversation.status !== 'queue') return '当前会话不在排队中';
  return presence === 'offline' ? '访客离线，不能接入会话' : '访客不在线，不能接入会话';
}

/** Transfer, rating invitations and tickets need an active conversation with the visitor online. */
export function actRefusal(conversation: ConversationItem, tab: WorkbenchTab, now: number): Refusal {
  if (tab === 'recent') return '最近会话为只读记录，不能执行会话操作';
  const presence = conversationPresenceView(conversation, now).state;
  if (conversation.status === 'active' && presence === 'online') return undefined;
  if (conversation.status !== 'active') return '会话已结束，只能查看轨迹和聊天记录';
  if (presence === 'offline') return '访客离线，只能查看轨迹和聊天记录';
  if (presence === 'blocked') return '访客已拉黑，只能查看轨迹和聊天记录';
  return '访客不在线，只能查看轨迹和聊天记录';
}

/** The rating checks after `actRefusal`; `final` refusals also close an open dialog. */
export function ratingRefusal(conversation: ConversationItem): { text: string; final: boolean } | undefined {
  if (hasRating(conversation)) return { text: '本次会话已评价，不能重复邀评', final: true };
  if (conversation.messageCapabilities?.ratingInvite === false)
    return { text: '当前渠道暂不支持评价邀请', final: false };
  if (conversation.ratingInvited) return { text: '本次会话已发送评价邀请，不能重复邀评', final: true };
  return undefined;
}

/** Tags, remarks and moves belong to the agent the conversation is assigned to. */
export const isAssignedTo = (conversation: ConversationItem | undefined, agentId: string) =>
  Boolean(agentId) && conversation?.assignedAgentId === agentId;

export interface TransferTarget {
  label: string;
  value: string;
}

/** Colleagues who can take a conversation: every agent with an id, not the agent, not offline. */
export function transferTargets(agents: readonly Record<string, unknown>[], selfId: string): TransferTarget[] {
  return agents.flatMap((agent) => {
    const id = trimmedString(agent.id);
    if (!id || id === selfId || trimmedString(agent.status).toLowerCase() === 'offline') return [];
    const name = trimmedString(agent.name) || trimmedString(agent.nickname) || id;
    return [{ label: `${name} · ${trimmedString(agent.team) || '客服'}`, value: id }];
  });
}

/** The chosen target survives a change of targets while it is still offered. */
export function keptTarget(targets: readonly TransferTarget[], chosen: string | undefined): string | undefined {
  if (chosen && targets.some((target) => target.value === chosen)) return chosen;
  return targets[0]?.value;
}
