import { EditOutlined } from '@ant-design/icons';
import { useVirtualizer } from '@tanstack/react-virtual';
import { useCallback, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { keepUnchanged } from '../../../core/records/keepUnchanged';
import type { ConversationItem } from '../model/conversationTypes';
import type { ChatMessage } from '../model/messageTypes';
import { MessageContextMenu } from './MessageContextMenu';
import { MessageRowView, RetryGate, useRetryGate } from './MessageRow';
import { buildMessageRows } from './messageRows';
import { observeRectWhenLaidOut, type RowSizeMemory } from './rowSizeMemory';
import styles from './MessageView.module.css';
import { useMessageMenu } from './useMessageMenu';

const FOLLOW_DISTANCE_PX = 80;
const LOAD_OLDER_AT_PX = 24;
const ESTIMATED_ROW_PX = 72;

export interface MessageViewProps {
  conversation: ConversationItem;
  messages: readonly ChatMessage[];
  hasMoreMessages: boolean;
  loadingMoreMessages: boolean;
  interactionPending: boolean;
  canReplyToVisitor: boolean;
  /** The visitor's typing preview is hidden for a conversation the agent may not act on. */
  restricted: boolean;
  typingPreview?: { isTyping: boolean; content: string };
  canQuoteMessage?: (message: ChatMessage) => boolean;
  canRecallMessage?: (message: ChatMessage) => boolean;
  onQuoteMessage?: (message: ChatMessage) => void;
  onRecallMessage?: (message: ChatMessage) => void;
  /** Removes a send that failed or stayed unconfirmed. */
  onDiscardMessage?: (message: ChatMessage) => void;
  onRetryMessage?: (message: ChatMessage) => void;
  onLoadMoreMessages: () => void;
  /** The sizes measured at the conversation's last opening, and where this one's are kept. */
  rowSizes?: RowSizeMemory;
}

interface ScrollState {
  following: boolean;
  /** Scroll height and top when older messages were asked for. */
  savedHeight?: number;
  savedTop?: number;
  conversationId?: string;
  firstKey?: string;
  count: number;
  totalSize: number;
}

/** The bottom of the list, from the sizes of its last opening when it has them. */
function openingOffset(opened: { rows?: readonly { size: number }[]; rect?: { height: number } }, count: number) {
  if (!opened.rows || !opened.rect) return count * ESTIMATED_ROW_PX;
  const known = opened.rows.reduce((sum, row) => sum + row.size, 0);
  const total = known + Math.max(0, count - opened.rows.length) * ESTIMATED_ROW_PX;
  return Math.max(0, total - opened.rect.height);
}

const distanceToBottom = (element: HTMLElement) => element.scrollHeight - element.clientHeight - element.scrollTop;

/** What no row shows: the visitor's presence (polled every 15 s) and the list's own figures. */
const UNSHOWN_FIELDS = [
  'visitorStatus',
  'visitorLastSeenAt',
  'visitorPresenceSource',
  'visitorPresenceUpdatedAt',
  'visitorCurrentPage',
  'lastMessage',
  'unread',
  'time',
  'updatedAt',
  'workbenchActivityAt',
  'lastVisitorMessageAt',
  'lastAgentReplyAt',
  'tags',
];

/**
 * The conversation as the rows read it: the one they were drawn with while only what no row shows
 * moved (a presence poll, a read mark, a new message's preview), so the rows are not drawn again.
 */
function useRowConversation(conversation: ConversationItem): ConversationItem {
  const drawn = useRef(conversation);
  drawn.current = keepUnchanged(drawn.current, conversation, UNSHOWN_FIELDS);
  return drawn.current;
}

/** The selected conversation's messages: a virtualised list that keeps its place and follows the bottom. */
export function MessageView(props: MessageViewProps) {
  const { conversation, messages, hasMoreMessages, loadingMoreMessages, interactionPending } = props;
  const bodyRef = useRef<HTMLDivElement>(null);
  const scroll = useRef<ScrollState>({ following: true, count: 0, totalSize: 0 });
  const rowConversation = useRowConversation(conversation);
  const rows = useMemo(() => buildMessageRows(messages), [messages]);
  const showHistory = loadingMoreMessages || hasMoreMessages;
  const offset = showHistory ? 1 : 0;
  // Read once at the opening: the list then keeps its own sizes.
  const [opened] = useState(() => ({
    rows: props.rowSizes?.rowsOf(conversation.id ?? ''),
    rect: props.rowSizes?.lastRect(),
  }));

  const virtualizer = useVirtualizer({
    count: rows.length + offset,
    getScrollElement: () => bodyRef.current,
    estimateSize: () => ESTIMATED_ROW_PX,
    getItemKey: (index) => (index < offset ? 'history' : (rows[index - offset]?.key ?? index)),
    overscan: 6,
    // A conversation opens at its newest messages: the rows at the top are never drawn first.
    initialOffset: () => openingOffset(opened, rows.length + offset),
    initialMeasurementsCache: opened.rows,
    initialRect: opened.rect,
    observeElementRect: observeRectWhenLaidOut(opened.rect),
  });
  const totalSize = virtualizer.getTotalSize();
  const { rowSizes } = props;
  useLayoutEffect(() => {
    const id = conversation.id ?? '';
    return () => rowSizes?.keep(id, virtualizer);
  }, [rowSizes, conversation.id, virtualizer]);

  const toBottom = useCallback(() => {
    const body = bodyRef.current;
    if (body) body.scrollTop = body.scrollHeight;
  }, []);

  useLayoutEffect(() => {
    const body = bodyRef.current;
    const state = scroll.current;
    if (!body) return;
    const firstKey = rows[0]?.key;
    if (state.conversationId !== conversation.id) {
      state.following = true;
      state.savedHeight = undefined;
      toBottom();
    } else if (state.savedHeight !== undefined && firstKey !== state.firstKey) {
      body.scrollTop = (state.savedTop ?? 0) + body.scrollHeight - state.savedHeight;
      state.savedHeight = undefined;
    } else if (state.following && (rows.length !== state.count || totalSize !== state.totalSize)) {
      toBottom();
    }
    state.conversationId = conversation.id;
    state.firstKey = firstKey;
    state.count = rows.length;
    state.totalSize = totalSize;
  }, [conversation.id, rows, totalSize, loadingMoreMessages, toBottom]);

  const onScroll = () => {
    const body = bodyRef.current;
    if (!body) return;
    const state = scroll.current;
    state.following = distanceToBottom(body) <= FOLLOW_DISTANCE_PX;
    if (body.scrollTop <= LOAD_OLDER_AT_PX && hasMoreMessages && !loadingMoreMessages && !interactionPending) {
      state.savedHeight = body.scrollHeight;
      state.savedTop = body.scrollTop;
      props.onLoadMoreMessages();
    }
  };

  const onSettled = useCallback(() => {
    if (scroll.current.following) toBottom();
  }, [toBottom]);
  const { menu, closeMenu, onContextMenu } = useMessageMenu(props, interactionPending);
  const retryGate = useRetryGate(interactionPending, props.canReplyToVisitor);

  const typing = props.typingPreview?.isTyping && !props.restricted ? props.typingPreview : undefined;
  return (
    <div className={styles.chatBodyFrame}>
      <div
        ref={bodyRef}
        className={[styles.chatBody, typing && styles.chatBodyWithTyping].filter(Boolean).join(' ')}
        onScroll={onScroll}
        data-following={scroll.current.following ? '' : undefined}
      >
        <RetryGate.Provider value={retryGate}>
          <div className={styles.virtualSpace} style={{ height: totalSize }}>
            {virtualizer.getVirtualItems().map((item) => {
              const row = rows[item.index - offset];
              return (
                <div
                  key={item.key}
                  ref={virtualizer.measureElement}
                  data-index={item.index}
                  className={styles.messageVirtualRow}
                  style={{ transform: `translateY(${item.start}px)` }}
                >
                  {row ? (
                    <MessageRowView
                      row={row}
                      conversation={rowConversation}
                      onRetry={props.onRetryMessage}
                      onContextMenu={onContextMenu}
                      onSettled={onSettled}
                    />
                  ) : (
                    <div className={styles.historyLoader}>{loadingMoreMessages ? '加载中...' : '上滑加载更多'}</div>
                  )}
                </div>
              );
            })}
          </div>
        </RetryGate.Provider>
      </div>
      {typing && <TypingPopup content={typing.content} />}
      {menu && (
        <MessageContextMenu
          menu={menu}
          onClose={closeMenu}
          onQuote={props.onQuoteMessage}
          onRecall={props.onRecallMessage}
          onDiscard={props.onDiscardMessage}
        />
      )}
    </div>
  );
}

function TypingPopup({ content }: { content: string }) {
  return (
    <div className={styles.typingPreviewPopup}>
      <div className={styles.typingTitle}>
        <EditOutlined /> 访客正在输入
      </div>
      <div className="copyableText">{content}</div>
    </div>
  );
}
