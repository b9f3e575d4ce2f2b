/**
 * Server frames for other agents' sockets ("message.new", "conversation.claimed",
 * "presence.update", ...). The data set only says who gets which frame; the realtime side
 * sets the sender that delivers it. Until one is set, frames go nowhere.
 */
export interface ServerFrame {
  type: string;
  conversationId?: string;
  data: unknown;
  emittedAt: string;
}

export type FrameSender = (agentId: string, frame: ServerFrame) => void;

let sender: FrameSender = () => undefined;

export function setFrameSender(next: FrameSender | null): void {
  sender = next ?? (() => undefined);
}

export function sendFrame(agentIds: Iterable<string>, frame: ServerFrame): void {
  for (const agentId of new Set(agentIds)) sender(agentId, frame);
}
