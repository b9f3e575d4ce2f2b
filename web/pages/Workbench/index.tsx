import { MenuFoldOutlined, MenuUnfoldOutlined } from '@ant-design/icons';
import { Button, Drawer, Spin, Tooltip } from 'antd';
import { useEffect, useMemo, useRef, useState } from 'react';
import { countOf } from '../../core/presence';
import { DrawnWhileOpen } from '../../core/widgets/DrawnWhileOpen';
import { useActionDialogs } from './actions/ActionDialogs';
import { useConversationActions } from './actions/useConversationActions';
import { ConversationList } from './components/ConversationList';
import { DetailMount } from './detail/DetailMount';
import { useDetailPanel } from './detail/useDetailPanel';
import { useChatHistory } from './history/useChatHistory';
import { ChatArea } from './messages/ChatArea';
import { RowSizeMemory } from './messages/rowSizeMemory';
import { RenameVisitorModal } from './components/RenameVisitorModal';
import { SupportInboxDetail } from './inbox/SupportInboxDetail';
import { SupportInboxThread } from './inbox/SupportInboxThread';
import { SystemInboxThread } from './inbox/SystemInboxThread';
import { pagerTotal } from './inbox/systemMessagePage';
import { useInboxEntries } from './inbox/useInboxEntries';
import { SUPPORT_INBOX_ID, SYSTEM_INBOX_ID } from './store/inboxIds';
import type { ConversationItem } from './model/conversationTypes';
import type { ChatMessage } from './model/messageTypes';
import { usePanelLayout } from './layout/usePanelLayout';
import { applyPendingTagEdit } from './listView/groupConversations';
import { ListRows } from './listView/listRows';
import { chatHeaderActions } from './messages/chatHeaderActions';
import { canReplyToConversation, replyGateInputs } from './replyGates/replyGate';
import { findConversation } from './store/conversationLists';
import { cachedRowsOf } from './store/switchTab';
import { useWorkbenchData } from './useWorkbenchData';
import { DETAIL_COLLAPSED_KEY, pinStorageKey, readWorkbenchItem, writeWorkbenchItem } from './workbenchStorage';
import styles from './Workbench.module.css';
import { WorkbenchComposer, displayedConversation, type ComposerControls } from './composer/WorkbenchComposer';

/** "/workbench": the conversation list, the chat area and the detail panel. */
export default function Workbench() {
  const { store, messageStore, readSync, snapshot, agent, presence, search } = useWorkbenchData();
  const inbox = useInboxEntries(store, agent, search);
  // A failed read leaves the colleagues as they were; the store's poll reads them again.
  const refreshPresence = () => {
    presence.refresh({ force: true }).catch(() => undefined);
  };
  // The message view's quote, recall and retry, the close's draft and the detail panel's quick
  // replies go through the composer.
  const composerControls = useRef<ComposerControls>(null);
  const { actions, flags, modalHolder } = useConversationActions(store, agent, {
    refreshPresence,
    discardDraft: (id) => composerControls.current?.discardDraft(id),
  });
  const detail = useDetailPanel({
    store,
    agent,
    onQuickReplySend: (html) => composerControls.current?.insertQuickResource(html),
  });
  // The composer's history button opens it with `history.openChatHistory`.
  const history = useChatHistory(detail.conversation);
  const blockStatus = (row: ConversationItem) => (status: string) =>
    detail.profiles.updateProfiles((profile) =>
      profile.visitorId === row.visitorId ? { ...profile, status } : undefined,
    );
  const dialogs = useActionDialogs({
    actions,
    agentId: agent?.id ?? '',
    selectedId: snapshot.selectedId,
    scope: snapshot.scope,
    tagSaving: flags.tagEdit?.scope === snapshot.scope,
    refreshPresence,
  });
  // One set for the page's life (they read the composer when called), so the message rows are
  // not drawn again whenever the page is.
  const [messageActions] = useState(() => ({
    canQuoteMessage: (chosen: ChatMessage) => composerControls.current?.canQuoteMessage(chosen) ?? false,
    canRecallMessage: (chosen: ChatMessage) => composerControls.current?.canRecallMessage(chosen) ?? false,
    onQuoteMessage: (chosen: ChatMessage) => composerControls.current?.quoteMessage(chosen),
    onRecallMessage: (chosen: ChatMessage) => composerControls.current?.recallMessage(chosen),
    onDiscardMessage: (chosen: ChatMessage) => composerControls.current?.discardSend(chosen),
    onRetryMessage: (chosen: ChatMessage) => composerControls.current?.retryMessage(chosen),
  }));
  const [rowSizes] = useState(() => new RowSizeMemory());
  const [renameTarget, setRenameTarget] = useState<ConversationItem>();
  const rootRef = useRef<HTMLDivElement>(null);
  const [collapsed, setCollapsed] = useState(() => readWorkbenchItem(DETAIL_COLLAPSED_KEY) === '1');
  const [drawerOpen, setDrawerOpen] = useState(false);
  const panel = usePanelLayout(rootRef, collapsed);
  useEffect(() => {
    if (!panel.drawerMode) setDrawerOpen(false);
  }, [panel.drawerMode]);

  const agentId = agent?.id ?? '';
  const { tab, pending, loadedSnapshot, presenceNow } = snapshot;
  const syncing = pending && loadedSnapshot === null;
  const cached = syncing && snapshot.loadedTabs.includes(tab);
  // Derived once per change of what they read, not on every publish (a message or a typing preview).
  const { tabList, cache, loadedTabs, keyword, unreadOnly } = snapshot;
  // A burst's snapshot is derived again for the conversations it changed only.
  const [listRows] = useState(() => new ListRows());
  const rows = useMemo(() => {
    if (syncing && !cached) return [];
    const base = syncing ? cachedRowsOf({ cache, loadedTabs }, tab, agentId, presenceNow) : tabList;
    return listRows.derive(base, { tab, agentId, now: presenceNow, keyword, unreadOnly });
  }, [listRows, tabList, cache, loadedTabs, keyword, unreadOnly, syncing, cached, tab, agentId, presenceNow]);

  const chatUnread = Math.max(
    0,
    countOf(presence.badges.conversationUnreadCount) || countOf(presence.badges.menu?.workbench),
  );
  const expanded = panel.drawerMode ? drawerOpen : !collapsed;
  const { drawerMode } = panel;
  // The same element while the panel's state stays, so the toolbars holding it are not drawn again.
  const toggle = useMemo(
    () => (
      <Tooltip title={expanded ? '收起右侧面板' : '展开右侧面板'} placement="left">
        <Button
          size="small"
          type="text"
          className={styles.detailPanelToolbarToggle}
          aria-label={expanded ? '收起右侧面板' : '展开右侧面板'}
          aria-expanded={expanded}
          aria-controls={drawerMode ? 'workbench-detail-drawer' : 'workbench-detail-panel'}
          icon={expanded ? <MenuFoldOutlined /> : <MenuUnfoldOutlined />}
          onClick={() => {
            if (drawerMode) return setDrawerOpen((open) => !open);
            const next = !collapsed;
            setCollapsed(next);
            writeWorkbenchItem(DETAIL_COLLAPSED_KEY, next ? '1' : '0');
          }}
        />
      </Tooltip>
    ),
    [expanded, drawerMode, collapsed],
  );
  const supportShown = snapshot.selectedId === SUPPORT_INBOX_ID && inbox.owner;
  const threadShown = supportShown || (snapshot.selectedId === SYSTEM_INBOX_ID && !inbox.system.hidden);
  const waiting = (syncing && !cached) || (!snapshot.selectedId && snapshot.foregroundRunning);
  const selected = applyPendingTagEdit(
    findConversation(snapshot.tabList, snapshot.selectedId) ?? findConversation(snapshot.cache, snapshot.selectedId),
    flags.tagEdit,
    snapshot.scope,
  );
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
    <div
      ref={rootRef}
      className={styles.wrap}
      style={panel.style}
      data-resizable={panel.ready ? '' : undefined}
      data-panel-resizing={panel.resizing ? '' : undefined}
    >
      <ConversationList
        conversations={rows}
        presenceNow={presenceNow}
        activeId={snapshot.selectedId}
        tab={tab}
        keyword={snapshot.keyword}
        unreadOnly={snapshot.unreadOnly}
        currentAgentId={agentId}
        pinStorageKey={pinStorageKey(agent?.merchantId, agent?.id)}
        chatUnreadCount={chatUnread}
        queueCount={presence.queueCount}
        loading={syncing && !cached && !snapshot.syncFailed}
        syncing={syncing && !snapshot.syncFailed}
        syncFailed={snapshot.syncFailed}
        hasMore={!syncing && snapshot.paging.hasMore}
        loadingMore={snapshot.loadingMore}
        systemEntries={tab === 'mine' && (!syncing || cached) ? inbox.systemEntries : undefined}
        supportEntries={tab === 'mine' ? inbox.supportEntries : undefined}
        presenceClock={store.presenceClock}
        flagSavingVisitorId={snapshot.flagSavingVisitorId}
        archiveSaving={flags.archiveSaving}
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
        onRename={setRenameTarget}
        onMarkUnread={(row) =>
          void readSync.settleBeforeUnread(row.latestConversationId || row.id || '').then(() => store.markUnread(row))
        }
        onFlagChange={(row, color) => void store.saveFlagChoice(row, color)}
        onSystemSelect={inbox.selectSystem}
        onSystemHide={inbox.hideSystem}
        onSupportSelect={inbox.selectSupport}
      />
      {modalHolder}
      {dialogs.element}
      {detail.dialogs}
      {history.drawer}
      <DetailMount
        targetId={panel.drawerMode ? 'workbench-detail-drawer' : 'workbench-detail-panel'}
        revision={`${panel.drawerMode}:${drawerOpen}:${collapsed}`}
      >
        {supportShown ? <SupportInboxDetail /> : detail.panel()}
      </DetailMount>
      <DrawnWhileOpen open={renameTarget !== undefined}>
        <RenameVisitorModal
          key={snapshot.scope}
          target={renameTarget}
          onSave={(name, row) => store.renameVisitor(name, row)}
          onCancel={() => setRenameTarget(undefined)}
        />
      </DrawnWhileOpen>
      <div className={`${styles.panelResizeHandle} ${styles.panelResizeLeft}`} {...panel.separatorProps('left')}>
        <span className={styles.panelResizeGrip} />
      </div>
      <main className={styles.chatArea}>
        {snapshot.selectedId === SYSTEM_INBOX_ID && !inbox.system.hidden ? (
          <SystemInboxThread
            entry={inbox.systemEntry}
            messages={inbox.system.messages}
            loading={inbox.system.loading}
            page={inbox.system.page}
            total={pagerTotal(inbox.system.page, inbox.system.messages.length, inbox.system.hasMore)}
            hasMore={inbox.system.hasMore}
            // The load applies its own result and failure.
            onPageChange={(page) => void inbox.system.load({ page })}
            detailPanelControl={toggle}
          />
        ) : supportShown ? (
          <SupportInboxThread detailPanelControl={toggle} />
        ) : selected && !waiting ? (
          <>
            <ChatArea
              conversation={selected}
              tab={tab}
              messages={snapshot.messages.get(selected.id ?? '')}
              messageStore={messageStore}
              presenceNow={presenceNow}
              presenceClock={store.presenceClock}
              interactionPending={snapshot.requestedId !== '' && snapshot.requestedId !== snapshot.selectedId}
              typingPreview={snapshot.typing.get(selected.id ?? '')}
              canReplyToVisitor={canReplyToConversation(replyGateInputs(selected, agent ?? {}, presenceNow))}
              rowSizes={rowSizes}
              header={chatHeaderActions({ selected, tab, agentId, actions, flags, dialogs, detail, blockStatus })}
              {...messageActions}
            />
          </>
        ) : waiting ? (
          <div className={styles.chatEmpty}>
            {snapshot.syncFailed ? (
              // The refresh shows its own outcome.
              <Button type="link" onClick={() => void actions.refreshConversationList()}>
                列表同步失败，点击重试
              </Button>
            ) : (
              <Spin size="small" />
            )}
          </div>
        ) : (
          <div className={styles.chatEmpty}>{snapshot.selectedId ? '' : '选择一个会话开始接待'}</div>
        )}
        <WorkbenchComposer
          store={store}
          conversation={displayedConversation(snapshot)}
          presenceNow={presenceNow}
          agent={agent}
          scope={snapshot.scope}
          recentTab={tab === 'recent'}
          settling={snapshot.foregroundRunning}
          focusRequest={snapshot.composerFocusRequest}
          controlsRef={composerControls}
          onOpenHistory={history.openChatHistory}
          detailPanelControl={toggle}
          onSendClose={() => {
            const port = composerControls.current?.sendThenClose;
            if (port) actions.sendAndClose(port, displayedConversation(snapshot));
          }}
        />
        {!displayedConversation(snapshot) && !threadShown && (
          <div className={styles.detailPanelFallbackToggle}>{toggle}</div>
        )}
        {panel.drawerMode && (
          <Drawer
            title="会话工具"
            placement="right"
            open={drawerOpen}
            onClose={() => setDrawerOpen(false)}
            getContainer={false}
            width="min(340px, calc(100% - 24px))"
            styles={{ body: { padding: 0 } }}
          >
            <div id="workbench-detail-drawer" className={styles.detailPanelDrawerContent} />
          </Drawer>
        )}
      </main>
      {panel.rightVisible && (
        <div className={`${styles.panelResizeHandle} ${styles.panelResizeRight}`} {...panel.separatorProps('right')}>
          <span className={styles.panelResizeGrip} />
        </div>
      )}
      {!panel.drawerMode && (
        <div
          className={[styles.detailPanelRegion, collapsed && styles.detailPanelRegionCollapsed]
            .filter(Boolean)
            .join(' ')}
        >
          <div
            id="workbench-detail-panel"
            aria-hidden={collapsed || undefined}
            className={[styles.detailPanelContent, collapsed && styles.detailPanelContentCollapsed]
              .filter(Boolean)
              .join(' ')}
          />
        </div>
      )}
    </div>
  );
}
