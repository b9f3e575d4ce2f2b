import { Button, Spin } from 'antd';
import { useState, type ReactNode } from 'react';
import type { InboxEntries } from '../inbox/useInboxEntries';
import { SupportInboxThread } from '../inbox/SupportInboxThread';
import { SystemInboxThread } from '../inbox/SystemInboxThread';
import { pagerTotal } from '../inbox/systemMessagePage';
import type { ConversationItem } from '../model/conversationTypes';
import { SYSTEM_INBOX_ID } from '../store/inboxIds';
import type { PresenceClock, WorkbenchSnapshot } from '../store/storeTypes';
import styles from '../Workbench.module.css';
import { ChatArea } from './ChatArea';
import type { ChatHeaderActions } from './ChatHeader';
import type { MessageStore } from './messageStore';
import { RowSizeMemory } from './rowSizeMemory';
import type { MessageActions } from './useMessageActions';

export interface ThreadPaneProps {
  snapshot: WorkbenchSnapshot;
  /** The selected conversation with its header's actions, when one is selected. */
  selected: { conversation: ConversationItem; header: ChatHeaderActions; canReplyToVisitor: boolean } | undefined;
  /** The list is still settling what to show. */
  waiting: boolean;
  supportShown: boolean;
  inbox: InboxEntries;
  messageStore: MessageStore;
  presenceClock: PresenceClock;
  messageActions: MessageActions;
  detailPanelControl: ReactNode;
  onRetryList(): void;
}

/** The middle column's thread: an inbox's, the selected conversation's, or what stands while there is none. */
export function ThreadPane(props: ThreadPaneProps) {
  const { snapshot, selected, waiting, inbox, detailPanelControl } = props;
  // The message list's sizes, kept per conversation for the page's life.
  const [rowSizes] = useState(() => new RowSizeMemory());
  if (snapshot.selectedId === SYSTEM_INBOX_ID && !inbox.system.hidden) {
    const { system } = inbox;
    return (
      <SystemInboxThread
        entry={inbox.systemEntry}
        messages={system.messages}
        loading={system.loading}
        page={system.page}
        total={pagerTotal(system.page, system.messages.length, system.hasMore)}
        hasMore={system.hasMore}
        // The load applies its own result and failure.
        onPageChange={(page) => void system.load({ page })}
        detailPanelControl={detailPanelControl}
      />
    );
  }
  if (props.supportShown) return <SupportInboxThread detailPanelControl={detailPanelControl} />;
  if (selected && !waiting) {
    const { conversation } = selected;
    const id = conversation.id ?? '';
    return (
      <ChatArea
        conversation={conversation}
        tab={snapshot.tab}
        messages={snapshot.messages.get(id)}
        messageStore={props.messageStore}
        presenceNow={snapshot.presenceNow}
        presenceClock={props.presenceClock}
        interactionPending={snapshot.requestedId !== '' && snapshot.requestedId !== snapshot.selectedId}
        typingPreview={snapshot.typing.get(id)}
        canReplyToVisitor={selected.canReplyToVisitor}
        header={selected.header}
        rowSizes={rowSizes}
        {...props.messageActions}
      />
    );
  }
  if (waiting)
    return (
      <div className={styles.chatEmpty}>
        {snapshot.syncFailed ? (
          <Button type="link" onClick={props.onRetryList}>
            列表同步失败，点击重试
          </Button>
        ) : (
          <Spin size="small" />
        )}
      </div>
    );
  return <div className={styles.chatEmpty}>{snapshot.selectedId ? '' : '选择一个会话开始接待'}</div>;
}
