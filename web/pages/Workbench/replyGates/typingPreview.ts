import { TypingThrottle } from './typingThrottle';

export interface TypingSocket {
  sendAgentTyping(conversationId: string, text: string, isTyping?: boolean): boolean;
  getTypingConnection(): object | undefined;
}

export interface TypingContext {
  /** The displayed conversation while its gate allows and its visitor is online. */
  previewTarget(): string | undefined;
}

/** The agent's typing, shown to the visitor over the realtime connection. */
export function createTypingPreview(socket: TypingSocket, context: TypingContext) {
  const throttle = new TypingThrottle();
  return {
    send(text: string): void {
      const conversationId = context.previewTarget();
      const connection = socket.getTypingConnection();
      if (!conversationId || !connection) return;
      const typing = text.trim() !== '';
      throttle.schedule(
        conversationId,
        String(typing),
        () => {
          if (context.previewTarget() !== conversationId || socket.getTypingConnection() !== connection) return false;
          return socket.sendAgentTyping(conversationId, text, typing);
        },
        !typing,
      );
    },
    stop(conversationId: string): void {
      throttle.reset();
      if (conversationId) socket.sendAgentTyping(conversationId, '', false);
    },
  };
}

export type TypingPreview = ReturnType<typeof createTypingPreview>;
