/**
 * Server frames for the agents' sockets ("message.new", "conversation.claimed",
 * "presence.update", ...). The data set only says who gets which frame; the realtime side
 * sets the sender that delivers it. Until one is set, frames go nowhere.
 */
export interface ServerFrame {
  type: string;
  conversationId?: string;
  data: unknown;
  emittedAt: string;
}

/**
 * Delivers a frame to every connection of an agent; with `joinedConversationId`, only to the
 * connections that joined that conversation (typing previews go to open views only).
 */
export type FrameSender = (agentId: string, frame: ServerFrame, joinedConversationId?: string) => void;

let sender: FrameSender = () => undefined;

export function setFrameSender(next: FrameSender | null): void {
  sender = next ?? (() => undefined);
}

export function sendFrame(agentIds: Iterable<string>, frame: ServerFrame): void {
  for (const agentId of new Set(agentIds)) sender(agentId, frame);
}

export function sendToJoined(agentIds: Iterable<string>, conversationId: string, frame: ServerFrame): void {
  for (const agentId of new Set(agentIds)) sender(agentId, frame, conversationId);
}
