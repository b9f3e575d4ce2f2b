import { sendFrame, sendToJoined, type ServerFrame } from '../commands/broadcast';
import type { Conversation, Message, Rating, Visitor } from '../data/types';
import type { ServerState } from '../state';
import { stamp, type Fields } from './access';
import { conversationView, messageView, visitorView } from './views';

/**
 * Who hears of a change, and in which frame. A queued conversation concerns every agent of the
 * merchant (they all see the queue); an assigned one its agent. Every connection of an agent
 * gets the frame, the one that made the change included, so an agent's other clients follow.
 */
export function merchantAgents(state: ServerState, merchantId: string): string[] {
  return state.data.agents.filter((agent) => agent.merchantId === merchantId).map((agent) => agent.id);
}

export function concernedAgents(state: ServerState, conversation: Conversation, also: string[] = []): string[] {
  const agents =
    conversation.status === 'queue' || !conversation.assignedAgentId
      ? merchantAgents(state, conversation.merchantId)
      : [conversation.assignedAgentId];
  return [...agents, ...also.filter(Boolean)];
}

function frame(state: ServerState, type: string, data: unknown, conversationId?: string): ServerFrame {
  return { type, ...(conversationId ? { conversationId } : {}), data, emittedAt: stamp(state) };
}

/** A conversation frame carries the conversation's list form, as a page item reads. */
export function conversationFrame(state: ServerState, type: string, conversation: Conversation, extra: Fields = {}) {
  return frame(state, type, { ...conversationView(state, conversation), ...extra }, conversation.id);
}

/**
 * A conversation changed state ("conversation.new", "conversation.claimed",
 * "conversation.assigned", "conversation.closed", "queue.updated"); `before` names agents who
 * were concerned before the change (the queue's agents after a claim, say).
 */
export function announceConversation(
  state: ServerState,
  type: string,
  conversation: Conversation,
  before: string[] = [],
): void {
  sendFrame(concernedAgents(state, conversation, before), conversationFrame(state, type, conversation));
}

/**
 * A stored message: "message.new" to the conversation's agent, or "queue.updated" with the
 * conversation (its last message and unread count) while it waits in the queue.
 */
export function announceMessage(state: ServerState, conversation: Conversation, message: Message): void {
  const view = messageView(state, message);
  const listed = conversationView(state, conversation);
  if (conversation.status === 'queue') {
    const data = { ...listed, message: view };
    sendFrame(concernedAgents(state, conversation), frame(state, 'queue.updated', data, conversation.id));
    return;
  }
  const data = { ...view, message: view, conversation: listed, conversationId: conversation.id };
  sendFrame(concernedAgents(state, conversation), frame(state, 'message.new', data, conversation.id));
}

/** The sender's own clients learn that the server stored their message. */
export function acknowledgeMessage(state: ServerState, agentId: string, message: Message): void {
  const data = {
    conversationId: message.conversationId,
    messageId: message.id,
    clientMessageId: message.clientMessageId,
  };
  sendFrame([agentId], frame(state, 'message.ack', data, message.conversationId));
}

/** A message's delivery record moved on ("message.updated" with `delivery`). */
export function announceMessageUpdate(state: ServerState, conversation: Conversation, message: Message): void {
  const data = { ...messageView(state, message), conversationId: conversation.id };
  sendFrame(concernedAgents(state, conversation), frame(state, 'message.updated', data, conversation.id));
}

export function announceRecall(state: ServerState, conversation: Conversation, message: Message): void {
  const data = { conversationId: conversation.id, messageId: message.id, clientMessageId: message.clientMessageId };
  sendFrame(concernedAgents(state, conversation), frame(state, 'message.recalled', data, conversation.id));
}

export function announceRating(state: ServerState, conversation: Conversation, rating: Rating): void {
  const data = { conversationId: conversation.id, rating };
  sendFrame(concernedAgents(state, conversation), frame(state, 'conversation.rating', data, conversation.id));
}

export function announceArchive(state: ServerState, agentId: string, ids: string[], archivedAt: string): void {
  sendFrame([agentId], frame(state, 'conversation.archived', { archivedConversationIds: ids, archivedAt }));
}

/** The agent may no longer see the conversation in its lists (it hid it, say). */
export function announceVisibility(state: ServerState, agentId: string, conversationId: string, visible: boolean) {
  const data = { conversationId, visible };
  sendFrame([agentId], frame(state, 'conversation.visibility_changed', data, conversationId));
}

/**
 * Every agent of the merchant hears of its visitors (the visitors page lists them all);
 * `also`: agents concerned before the change (those of a conversation that just ended).
 */
export function announceVisitor(state: ServerState, visitor: Visitor, also: string[] = []): void {
  const view = visitorView(state, visitor);
  const data = { ...view, visitorId: visitor.id, visitor: view };
  sendFrame([...merchantAgents(state, visitor.merchantId), ...also], frame(state, 'visitor.update', data));
}

/** The visitor's typing preview reaches the views that joined the conversation. */
export function announceTyping(state: ServerState, conversation: Conversation, content: string): void {
  const data = {
    conversationId: conversation.id,
    visitorId: conversation.visitorId,
    content,
    isTyping: content.trim() !== '',
    updatedAt: stamp(state),
  };
  sendToJoined(
    concernedAgents(state, conversation),
    conversation.id,
    frame(state, 'visitor.typing', data, conversation.id),
  );
}
