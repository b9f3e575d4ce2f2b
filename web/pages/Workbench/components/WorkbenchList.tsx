import type { AgentProfile } from '../../../core/api/agentProfile';
import type { ActionFlags } from '../actions/actionFlags';
import type { ConversationActions } from '../actions/conversationActions';
import type { InboxEntries } from '../inbox/useInboxEntries';
import type { ConversationItem } from '../model/conversationTypes';
import type { ReadSync } from '../readSync/readSync';
import type { WorkbenchSnapshot } from '../store/storeTypes';
import type { WorkbenchStore } from '../store/workbenchStore';
import { pinStorageKey } from '../workbenchStorage';
import { ConversationList } from './ConversationList';

export interface WorkbenchListProps {
  store: WorkbenchStore;
  readSync: ReadSync;
  snapshot: WorkbenchSnapshot;
  rows: readonly ConversationItem[];
  /** The tab syncs; `cached` when it shows the rows of its last page meanwhile. */
  syncing: boolean;
  cached: boolean;
  agent: AgentProfile | null;
  inbox: InboxEntries;
  actions: ConversationActions;
  flags: ActionFlags;
  /** The block or unblock result reaches the profile shown for that visitor. */
  blockStatus(row: ConversationItem): (status: string) => void;
  onRename(row: ConversationItem): void;
}

/** The workbench's conversation list, wired to the store, the read sync and the conversation actions. */
export function WorkbenchList(props: WorkbenchListProps) {
  const { store, readSync, snapshot, syncing, cached, agent, inbox, actions, blockStatus } = props;
  const agentId = agent?.id ?? '';
  const { tab } = snapshot;
  const select = (id: string, groupIds?: readonly string[]) => {
    const readable = (rowId: string) => {
      const row = snapshot.tabList.find((entry) => entry.id === rowId);
      return row !== undefined && row.unread > 0 && row.assignedAgentId === agentId;
    };
    const clicked = [...new Set([id, ...(groupIds ?? [])])].filter(readable);
    store.selectConversation(id, groupIds);
    for (const rowId of clicked) readSync.markConversationSeen(rowId);
  };
  return (
    <ConversationList
      conversations={props.rows}
      presenceNow={snapshot.presenceNow}
      activeId={snapshot.selectedId}
      tab={tab}
      keyword={snapshot.keyword}
      unreadOnly={snapshot.unreadOnly}
      currentAgentId={agentId}
      pinStorageKey={pinStorageKey(agent?.merchantId, agent?.id)}
      loading={syncing && !cached && !snapshot.syncFailed}
      syncing={syncing && !snapshot.syncFailed}
      syncFailed={snapshot.syncFailed}
      hasMore={!syncing && snapshot.paging.hasMore}
      loadingMore={snapshot.loadingMore}
      systemEntries={tab === 'mine' && (!syncing || cached) ? inbox.systemEntries : undefined}
      supportEntries={tab === 'mine' ? inbox.supportEntries : undefined}
      presenceClock={store.presenceClock}
      flagSavingVisitorId={snapshot.flagSavingVisitorId}
      archiveSaving={props.flags.archiveSaving}
      onClose={actions.confirmClose}
      onArchive={actions.moveToRecent}
      onBlock={(row) => actions.confirmBlock(row, blockStatus(row))}
      onUnblock={(row) => actions.confirmUnblock(row, blockStatus(row))}
      onDeleteRecent={actions.deleteFromRecent}
      onTabChange={store.changeTab}
      onKeywordChange={store.setKeyword}
      onUnreadOnlyChange={store.setUnreadOnly}
      // The list's actions show their own outcomes; none of them rejects.
      onRefresh={() => void actions.refreshConversationList()}
      onLoadMore={store.loadMore}
      onSelect={select}
      onRename={props.onRename}
      onMarkUnread={(row) =>
        void readSync.settleBeforeUnread(row.latestConversationId || row.id || '').then(() => store.markUnread(row))
      }
      onFlagChange={(row, color) => void store.saveFlagChoice(row, color)}
      onSystemSelect={inbox.selectSystem}
      onSystemHide={inbox.hideSystem}
      onSupportSelect={inbox.selectSupport}
    />
  );
}
