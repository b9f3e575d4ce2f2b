import { Button } from 'antd';
import { useSyncExternalStore } from 'react';
import type { ConversationItem, WorkbenchTab } from '../model/conversationTypes';
import type { ChatMessage } from '../model/messageTypes';
import type { PresenceClock, TypingPreview } from '../store/storeTypes';
import { ChatHeader, type ChatHeaderActions } from './ChatHeader';
import { headerFlags } from './chatHeaderModel';
import type { MessageStore } from './messageStore';
import { MessageView } from './MessageView';
import type { RowSizeMemory } from './rowSizeMemory';
import styles from './MessageView.module.css';

const NO_MESSAGES: readonly ChatMessage[] = [];

export interface ChatAreaProps {
  conversation: ConversationItem;
  tab: WorkbenchTab;
  messages: readonly ChatMessage[] | undefined;
  messageStore: MessageStore;
  /** The time the conversation's presence is judged at (the store's `presenceNow`). */
  presenceNow: number;
  /** What the header's presence and SLA texts read. */
  presenceClock: PresenceClock;
  interactionPending: boolean;
  typingPreview?: TypingPreview;
  /** The reply gate's answer for this conversation. */
  canReplyToVisitor: boolean;
  header: ChatHeaderActions;
  /** The message list's sizes, kept per conversation for the page's life. */
  rowSizes?: RowSizeMemory;
  canQuoteMessage?: (message: ChatMessage) => boolean;
  canRecallMessage?: (message: ChatMessage) => boolean;
  onQuoteMessage?: (message: ChatMessage) => void;
  onRecallMessage?: (message: ChatMessage) => void;
  onDiscardMessage?: (message: ChatMessage) => void;
  onRetryMessage?: (message: ChatMessage) => void;
}

/** The selected conversation's column: its header, its messages and the failed-load bar. */
export function ChatArea(props: ChatAreaProps) {
  const { conversation, messageStore, presenceNow, tab } = props;
  const id = conversation.id ?? '';
  const paging = useSyncExternalStore(messageStore.subscribe, messageStore.getSnapshot).get(id);
  const readOnly = conversation.status === 'closed' || tab === 'recent';
  const replyOnly = tab === 'recent';
  const messages = props.messages ?? NO_MESSAGES;
  // While a load has failed, the bar below offers the retry: no count of a list that never came,
  // and no "上滑加载更多" beside it.
  const failed = paging?.failedOffset !== undefined;
  const countUnknown = paging?.failedOffset === 0;
  const context = {
    readOnly,
    replyOnly,
    interactionPending: props.interactionPending,
    canReplyToVisitor: props.canReplyToVisitor,
    presenceNow,
  };
  return (
    <>
      <ChatHeader
        {...context}
        conversation={conversation}
        messageCount={countUnknown ? undefined : messages.length}
        presenceClock={props.presenceClock}
        actions={props.header}
      />
      {/* The header is drawn again for another conversation; the list starts anew (its place, its menu). */}
      <MessageView
        key={id}
        conversation={conversation}
        messages={messages}
        hasMoreMessages={!failed && (paging?.hasMore ?? false)}
        loadingMoreMessages={paging?.loadingMore ?? false}
        interactionPending={props.interactionPending}
        canReplyToVisitor={props.canReplyToVisitor}
        restricted={headerFlags(conversation, context).restricted}
        typingPreview={props.typingPreview}
        canQuoteMessage={props.canQuoteMessage}
        canRecallMessage={props.canRecallMessage}
        onQuoteMessage={props.onQuoteMessage}
        onRecallMessage={props.onRecallMessage}
        onDiscardMessage={props.onDiscardMessage}
        onRetryMessage={props.onRetryMessage}
        rowSizes={props.rowSizes}
        // The loads apply their own pages and failures (a failure shows the bar below).
        onLoadMoreMessages={() => void messageStore.loadOlderMessages(id)}
      />
      {failed && (
        <div className={styles.failedLoadBar}>
          <span role="status">消息加载失败</span>
          <Button
            size="small"
            type="link"
            // The load applies its own page and failure.
            onClick={() => void messageStore.loadMessagePage(id, paging.failedOffset ?? 0, { silent: false })}
          >
            重新加载消息
          </Button>
        </div>
      )}
    </>
  );
}
