import { useState, type RefObject } from 'react';
import type { ComposerControls } from '../composer/composerTypes';
import type { ChatMessage } from '../model/messageTypes';

/**
 * The message rows' quote, recall, discard and retry: one set for the page's life (they read the
 * composer when called), so the message rows are not drawn again whenever the page is.
 */
export function useMessageActions(composer: RefObject<ComposerControls>) {
  const [actions] = useState(() => ({
    canQuoteMessage: (chosen: ChatMessage) => composer.current?.canQuoteMessage(chosen) ?? false,
    canRecallMessage: (chosen: ChatMessage) => composer.current?.canRecallMessage(chosen) ?? false,
    onQuoteMessage: (chosen: ChatMessage) => composer.current?.quoteMessage(chosen),
    onRecallMessage: (chosen: ChatMessage) => composer.current?.recallMessage(chosen),
    onDiscardMessage: (chosen: ChatMessage) => composer.current?.discardSend(chosen),
    onRetryMessage: (chosen: ChatMessage) => composer.current?.retryMessage(chosen),
  }));
  return actions;
}

export type MessageActions = ReturnType<typeof useMessageActions>;
