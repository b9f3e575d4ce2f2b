/**
 * One serial queue per conversation: a task starts when the previous task of the same
 * conversation has settled, whatever its outcome; conversations never wait for each other.
 */
export interface ConversationSendQueue {
  enqueue<T>(conversationId: string, task: () => Promise<T>): Promise<T>;
}

export function createConversationSendQueue(
  hooks: {
    beforeEnqueue?: (conversationId: string) => void;
    afterTask?: (conversationId: string) => void;
  } = {},
): ConversationSendQueue {
  const tails = new Map<string, Promise<unknown>>();
  return {
    enqueue<T>(conversationId: string, task: () => Promise<T>): Promise<T> {
      hooks.beforeEnqueue?.(conversationId);
      const previous = tails.get(conversationId) ?? Promise.resolve();
      const run = previous.then(task).finally(() => hooks.afterTask?.(conversationId));
      const tail = run.then(
        () => undefined,
        () => undefined,
      );
      tails.set(conversationId, tail);
      // The tail never rejects; this only forgets it once it settles.
      void tail.then(() => {
        if (tails.get(conversationId) === tail) tails.delete(conversationId);
      });
      return run;
    },
  };
}
