import type { SelectionToken } from './conversationTypes';

export interface SelectionTracker {
  reset(scope: string): void;
  select(conversationId: string): void;
  syncSelection(conversationId: string): void;
  suspend(): void;
  markReady(conversationId: string): void;
  capture(): SelectionToken;
  isCurrent(token: SelectionToken): boolean;
  canFollow(token: SelectionToken, conversationId: string, allowed: boolean): boolean;
}

/**
 * Tells asynchronous work whether the agent still looks at the same conversation: every
 * change of selection, scope or visibility makes earlier tokens stale.
 */
export function createSelectionTracker(): SelectionTracker {
  let scope = '';
  let conversationId = '';
  let revision = 0;
  let ready = false;
  const tracker: SelectionTracker = {
    reset(nextScope) {
      scope = nextScope;
      tracker.select('');
    },
    select(id) {
      conversationId = id;
      revision += 1;
      ready = false;
    },
    syncSelection(id) {
      if (id !== conversationId) tracker.select(id);
    },
    suspend() {
      revision += 1;
      ready = false;
    },
    markReady(id) {
      if (id && id === conversationId) ready = true;
    },
    capture: () => ({ scope, conversationId, revision, ready }),
    isCurrent: (token) =>
      scope !== '' && token.scope === scope && token.conversationId === conversationId && token.revision === revision,
    canFollow: (token, id, allowed) =>
      token.ready && ready && tracker.isCurrent(token) && conversationId !== '' && conversationId === id && allowed,
  };
  return tracker;
}
