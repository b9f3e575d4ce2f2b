import { useCallback, useRef, useState, type MouseEvent } from 'react';
import type { ChatMessage } from '../model/messageTypes';
import type { OpenMenu } from './MessageContextMenu';
import { messageMenuGroups, selectionInside } from './messageMenu';

export interface MessageMenuActions {
  canQuoteMessage?: (message: ChatMessage) => boolean;
  canRecallMessage?: (message: ChatMessage) => boolean;
  onQuoteMessage?: (message: ChatMessage) => void;
  onRecallMessage?: (message: ChatMessage) => void;
  onDiscardMessage?: (message: ChatMessage) => void;
}

/** The context menu of a message bubble: the groups it offers, where it opens, and the text selected in it. */
export function useMessageMenu(actions: MessageMenuActions, interactionPending: boolean) {
  const [menu, setMenu] = useState<OpenMenu>();
  const closeMenu = useCallback(() => setMenu(undefined), []);
  const { canQuoteMessage, canRecallMessage, onQuoteMessage, onRecallMessage, onDiscardMessage } = actions;
  // Read at the right click: the rows keep the same handler while the selection settles.
  const pending = useRef(interactionPending);
  pending.current = interactionPending;
  const onContextMenu = useCallback(
    (message: ChatMessage, rowKey: string, event: MouseEvent<HTMLElement>) => {
      const groups = messageMenuGroups(message, {
        interactionPending: pending.current,
        canQuote: Boolean(onQuoteMessage) && (canQuoteMessage?.(message) ?? false),
        canRecall: Boolean(onRecallMessage) && (canRecallMessage?.(message) ?? false),
        canDiscard: Boolean(onDiscardMessage),
      });
      event.preventDefault();
      if (groups.length === 0) return setMenu(undefined);
      const bubble = event.currentTarget;
      setMenu({
        message,
        rowKey,
        x: event.clientX,
        y: event.clientY,
        groups,
        selection: selectionInside(bubble, window.getSelection()),
      });
    },
    [canQuoteMessage, canRecallMessage, onQuoteMessage, onRecallMessage, onDiscardMessage],
  );
  return { menu, closeMenu, onContextMenu };
}
