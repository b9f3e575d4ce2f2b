import { StarFilled, WarningOutlined } from '@ant-design/icons';
import { Button, Tooltip } from 'antd';
import { Component, createContext, memo, useContext, useMemo, type MouseEvent, type ReactNode } from 'react';
import { NameText, UserAvatar, VisitorAvatar } from '../../../core/widgets';
import type { ConversationItem } from '../model/conversationTypes';
import { senderLabel } from '../model/messageQuote';
import type { ChatMessage } from '../model/messageTypes';
import { BubbleContent } from './MessageBubble';
import { statusMarkOf, type MessageRow as Row } from './messageRows';
import styles from './MessageView.module.css';

/**
 * Whether a send may be retried from its mark now: read by the marks alone, so that the selection
 * settling (or the reply gate turning) draws the marks again and not every row.
 */
export const RetryGate = createContext({ interactionPending: false, canReplyToVisitor: true });

/** The gate's value, the same object while it stays. */
export function useRetryGate(interactionPending: boolean, canReplyToVisitor: boolean) {
  return useMemo(() => ({ interactionPending, canReplyToVisitor }), [interactionPending, canReplyToVisitor]);
}

export interface MessageRowProps {
  row: Row;
  conversation: ConversationItem;
  onRetry?: (message: ChatMessage) => void;
  onContextMenu: (message: ChatMessage, rowKey: string, event: MouseEvent<HTMLElement>) => void;
  onSettled: () => void;
}

/** One bad message must not take the list down: it shows as unreadable. */
class RowBoundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  override state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  override render() {
    return this.state.failed ? <div className={styles.unreadableMsg}>该消息无法显示</div> : this.props.children;
  }
}

function Quote({ message, visitorName }: { message: ChatMessage; visitorName: string }) {
  const quote = message.quotedMessage;
  if (!quote) return null;
  const recalled = quote.recalled || quote.status === 'recalled';
  if (recalled || quote.unavailable) {
    return (
      <div className={`${styles.messageQuote} ${styles.messageQuoteUnavailable}`}>
        <span className={styles.quoteSender}>原消息</span>
        <span>{recalled ? '原消息已撤回' : '原消息不可用'}</span>
      </div>
    );
  }
  const sender = senderLabel({ ...message, from: quote.from, senderName: quote.senderName }, visitorName);
  return (
    <div className={styles.messageQuote}>
      <NameText className={styles.quoteSender} text={sender} />
      {quote.type === 'image' && quote.imageUrl ? (
        <img className={styles.quoteThumb} src={quote.imageUrl} alt="查看图片" title="查看图片" />
      ) : (
        <span className="copyableText">{quote.summary || '消息'}</span>
      )}
    </div>
  );
}

function StatusMarkView({ message, props }: { message: ChatMessage; props: MessageRowProps }) {
  const gate = useContext(RetryGate);
  const mark = statusMarkOf(message, props.conversation);
  if (mark.kind === 'none') return null;
  if (mark.kind === 'unconfirmed') {
    const icon = <WarningOutlined className={styles.msgFailed} aria-label="发送结果未确认" />;
    return (
      <Tooltip title="发送结果未确认">
        {mark.retry ? (
          <Button
            size="small"
            type="text"
            aria-label="发送结果未确认"
            icon={icon}
            disabled={gate.interactionPending || !gate.canReplyToVisitor}
            onClick={() => props.onRetry?.(message)}
          />
        ) : (
          icon
        )}
      </Tooltip>
    );
  }
  return (
    <Tooltip title={mark.tooltip}>
      <Button
        size="small"
        type="text"
        danger
        className={styles.msgRetry}
        aria-label={mark.tooltip}
        icon={<WarningOutlined />}
        disabled={gate.interactionPending || !gate.canReplyToVisitor || !mark.retryable}
        onClick={() => props.onRetry?.(message)}
      />
    </Tooltip>
  );
}

function RowBody(props: MessageRowProps) {
  const { row, conversation } = props;
  const { message } = row;
  if (message.type === 'system' || (message.type === 'rating_invite' && message.from === 'system')) {
    if (message.type === 'rating_invite') {
      return (
        <div className={styles.ratingInviteMsg}>
          <StarFilled /> <strong>评价邀请已发送</strong>
          <div className="copyableText">{message.content}</div>
        </div>
      );
    }
    return (
      <div className={styles.systemMsg}>
        <span className="copyableText">{message.content}</span>
      </div>
    );
  }
  const agent = message.from === 'agent';
  const ownConversation = !message.conversationId || message.conversationId === conversation.id;
  const mark = statusMarkOf(message, conversation);
  const openMenu = (event: MouseEvent<HTMLElement>) => props.onContextMenu(message, row.key, event);
  return (
    <div className={[styles.msgRow, agent && styles.msgRowAgent].filter(Boolean).join(' ')}>
      {agent ? (
        <UserAvatar size={32} name={message.senderName || '客服'} src={message.senderAvatarUrl} accent light />
      ) : (
        <VisitorAvatar
          size={32}
          light
          name={conversation.visitor}
          vip={conversation.vip}
          identity={ownConversation ? { ...conversation, ...message } : message}
          channel={conversation.channel}
          src={conversation.visitorAvatarUrl || message.senderAvatarUrl}
        />
      )}
      <div className={styles.msgColumn}>
        <div className={styles.bubbleLine}>
          <div
            data-message-key={row.key}
            onContextMenu={openMenu}
            className={[
              styles.bubble,
              agent ? styles.bubbleAgent : styles.bubbleVisitor,
              (message.type === 'image' || message.type === 'voice' || message.type === 'video') && styles.bubbleMedia,
            ]
              .filter(Boolean)
              .join(' ')}
          >
            <BubbleContent message={message} onSettled={props.onSettled} />
          </div>
          <StatusMarkView message={message} props={props} />
        </div>
        <div onContextMenu={openMenu}>
          <Quote message={message} visitorName={conversation.visitor} />
        </div>
        {mark.kind === 'retry' && mark.failureLine && (
          <div role="alert" className={styles.msgFailureReason}>
            {mark.failureLine}
          </div>
        )}
      </div>
    </div>
  );
}

/** A date row when due, then the message. */
export const MessageRowView = memo(function MessageRowView(props: MessageRowProps) {
  return (
    <RowBoundary>
      {props.row.dateLabel && <div className={styles.dateRow}>{props.row.dateLabel}</div>}
      <RowBody {...props} />
    </RowBoundary>
  );
});
