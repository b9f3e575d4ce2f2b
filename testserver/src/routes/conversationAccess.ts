import type { Conversation } from '../data/types';
import { type Caller, found, refuse } from './access';

/** An agent sees queued conversations and its own; the merchant's owner sees all of them. */
export function canSee({ agent }: Caller, conversation: Conversation): boolean {
  if (conversation.merchantId !== agent.merchantId) return false;
  return agent.isOwner || conversation.status === 'queue' || conversation.assignedAgentId === agent.id;
}

/** The conversation the caller asks for: 404 when it does not exist, 403 when it is another agent's. */
export function visibleConversation(caller: Caller, id: string): Conversation {
  const conversation = found(
    caller.state.data.conversations.find(
      (candidate) => candidate.id === id && candidate.merchantId === caller.agent.merchantId,
    ),
    '会话',
  );
  if (!canSee(caller, conversation)) refuse('该会话已由其他客服接待');
  return conversation;
}

/** The caller's own conversation, for actions that only its agent may take (the owner too only reads others'). */
export function ownConversation(caller: Caller, id: string): Conversation {
  const conversation = visibleConversation(caller, id);
  if (conversation.assignedAgentId !== caller.agent.id) refuse('请先接入该会话');
  return conversation;
}
