import { Button } from 'antd';
import { useSyncExternalStore } from 'react';
import { ChannelTag } from '../../../core/widgets';
import type { ConversationItem, WorkbenchTab } from '../model/conversationTypes';
import type { ChatMessage } from '../model/messageTypes';
import { conversationPresenceDisplay, conversationPresenceView } from '../model/visitorPresence';
import type { TypingPreview } from '../store/storeTypes';
import type { MessageStore } from './messageStore';
import { MessageView } from './MessageView';
import styles from './MessageView.module.css';

const NO_MESSAGES: readonly ChatMessage[] = [];

export interface ChatAreaProps {
  conversation: ConversationItem;
  tab: WorkbenchTab;
  messages: readonly ChatMessage[] | undefined;
  messageStore: MessageStore;
  presenceNow: number;
  interactionPending: boolean;
  typingPreview?: TypingPreview;
  /** The reply gate's answer; the composer's pipeline gives it, true until then. */
  canReplyToVisitor?: boolean;
  canQuoteMessage?: (message: ChatMessage) => boolean;
  canRecallMessage?: (message: ChatMessage) => boolean;
  onQuoteMessage?: (message: ChatMessage) => void;
  onRecallMessage?: (message: ChatMessage) => void;
  onRetryMessage?: (message: ChatMessage) => void;
}

function stateLabel(conversation: ConversationItem, readOnly: boolean, presenceNow: number): string {
  if (readOnly && conversation.status !== 'closed') return '只读历史';
  if (conversation.status === 'queue') return '排队待接入';
  if (conversation.status === 'closed') return '已结束';
  return conversationPresenceDisplay(conversation, presenceNow).state === 'offline' ? '访客离线' : '会话中';
}

/** The selected conversation's column: its header line, its messages and the composer's place. */
export function ChatArea(props: ChatAreaProps) {
  const { conversation, messageStore, presenceNow, tab } = props;
  const id = conversation.id ?? '';
  const paging = useSyncExternalStore(messageStore.subscribe, messageStore.getSnapshot).get(id);
  const readOnly = conversation.status === 'closed' || tab === 'recent';
  const online = conversationPresenceView(conversation, presenceNow).state === 'online';
  const messages = props.messages ?? NO_MESSAGES;
  return (
    <>
      <div className={styles.chatHeader}>
        <span className={`${styles.chatTitle} copyableText`}>{conversation.visitor}</span>
        <ChannelTag channel={conversation.channel} text={conversation.channelAccountName} />
        <span className={styles.headerMetric}>{stateLabel(conversation, readOnly, presenceNow)}</span>
        <span className={styles.headerMetric}>{messages.length} 条消息</span>
      </div>
      <MessageView
        conversation={conversation}
        messages={messages}
        hasMoreMessages={paging?.hasMore ?? false}
        loadingMoreMessages={paging?.loadingMore ?? false}
        interactionPending={props.interactionPending}
        canReplyToVisitor={props.canReplyToVisitor ?? true}
        restricted={readOnly || !online}
        typingPreview={props.typingPreview}
        canQuoteMessage={props.canQuoteMessage}
        canRecallMessage={props.canRecallMessage}
        onQuoteMessage={props.onQuoteMessage}
        onRecallMessage={props.onRecallMessage}
        onRetryMessage={props.onRetryMessage}
        onLoadMoreMessages={() => void messageStore.loadOlderMessages(id)}
      />
      {paging?.failedOffset !== undefined && (
        <div className={styles.failedLoadBar}>
          <span role="status">消息加载失败</span>
          <Button
            size="small"
            type="link"
            onClick={() => void messageStore.loadMessagePage(id, paging.failedOffset ?? 0, { silent: false })}
          >
            重新加载消息
          </Button>
        </div>
      )}
    </>
  );
}
