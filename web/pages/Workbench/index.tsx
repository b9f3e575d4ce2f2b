import { useCallback, useRef, useState } from 'react';
import { useStableHandlers } from '../../core/widgets/useStableHandlers';
import { WorkbenchList } from './components/WorkbenchList';
import { DetailMount } from './detail/DetailMount';
import { RenameVisitorModal } from './components/RenameVisitorModal';
import { SupportInboxDetail } from './inbox/SupportInboxDetail';
import { useInboxEntries } from './inbox/useInboxEntries';
import { SUPPORT_INBOX_ID, SYSTEM_INBOX_ID } from './store/inboxIds';
import type { ConversationItem } from './model/conversationTypes';
import { DetailDrawer, DetailRegion, PanelResizeHandle, useDetailFrame } from './layout/DetailFrame';
import { applyPendingTagEdit } from './listView/groupConversations';
import { useListRows } from './listView/useListRows';
import { useChatHeaderActions } from './messages/chatHeaderActions';
import { ThreadPane } from './messages/ThreadPane';
import { useMessageActions } from './messages/useMessageActions';
import { canReplyToConversation, replyGateInputs } from './replyGates/replyGate';
import { useWorkbenchData } from './useWorkbenchData';
import { useWorkbenchTools } from './useWorkbenchTools';
import styles from './Workbench.module.css';
import type { ComposerControls } from './composer/composerTypes';
import { WorkbenchComposer, displayedConversation } from './composer/WorkbenchComposer';

/** "/workbench": the conversation list, the chat area and the detail panel. */
export default function Workbench() {
  const { store, messageStore, readSync, snapshot, agent, presence, search } = useWorkbenchData();
  const inbox = useInboxEntries(store, agent, search);
  // The message view's quote, recall and retry, the close's draft and the detail panel's quick
  // replies go through the composer.
  const composerControls = useRef<ComposerControls>(null);
  const tools = useWorkbenchTools({ store, agent, snapshot, presence, composerControls });
  const { actions, flags, detail, history, dialogs } = tools;
  const messageActions = useMessageActions(composerControls);
  // The refresh shows its own outcome.
  const retryList = useCallback(() => void actions.refreshConversationList(), [actions]);
  const [renameTarget, setRenameTarget] = useState<ConversationItem>();
  const rootRef = useRef<HTMLDivElement>(null);
  const frame = useDetailFrame(rootRef);
  const { panel, toggle } = frame;

  const agentId = agent?.id ?? '';
  const { tab, presenceNow } = snapshot;
  const { rows, syncing, cached } = useListRows(snapshot, agentId);
  const supportShown = snapshot.selectedId === SUPPORT_INBOX_ID && inbox.owner;
  const threadShown = supportShown || (snapshot.selectedId === SYSTEM_INBOX_ID && !inbox.system.hidden);
  const waiting = (syncing && !cached) || (!snapshot.selectedId && snapshot.foregroundRunning);
  const displayed = displayedConversation(snapshot);
  const selected = applyPendingTagEdit(displayed, flags.tagEdit, snapshot.scope);
  const header = useChatHeaderActions(
    selected && { selected, tab, agentId, actions, flags, dialogs, detail, blockStatus: tools.blockStatus },
  );
  // The composer is memoised: a message into another conversation leaves it still.
  const composerHandlers = useStableHandlers({
    onOpenHistory: history.openChatHistory,
    onSendClose: () => {
      const port = composerControls.current?.sendThenClose;
      if (port) actions.sendAndClose(port, displayed);
    },
  });
  const shown = selected &&
    header && {
      conversation: selected,
      header,
      canReplyToVisitor: canReplyToConversation(replyGateInputs(selected, agent ?? {}, presenceNow)),
    };

  return (
    <div
      ref={rootRef}
      className={styles.wrap}
      style={panel.style}
      data-resizable={panel.ready ? '' : undefined}
      data-panel-resizing={panel.resizing ? '' : undefined}
    >
      <WorkbenchList
        store={store}
        readSync={readSync}
        snapshot={snapshot}
        rows={rows}
        syncing={syncing}
        cached={cached}
        agent={agent}
        inbox={inbox}
        actions={actions}
        flags={flags}
        blockStatus={tools.blockStatus}
        onRename={setRenameTarget}
      />
      {tools.modalHolder}
      {dialogs.element}
      {detail.dialogs}
      {history.drawer}
      <DetailMount targetId={frame.targetId} revision={frame.revision}>
        {supportShown ? <SupportInboxDetail /> : detail.panel()}
      </DetailMount>
      <RenameVisitorModal
        key={snapshot.scope}
        target={renameTarget}
        onSave={(name, row) => store.renameVisitor(name, row)}
        onCancel={() => setRenameTarget(undefined)}
      />
      <PanelResizeHandle panel={panel} side="left" />
      <main className={styles.chatArea}>
        <ThreadPane
          snapshot={snapshot}
          selected={shown}
          waiting={waiting}
          supportShown={supportShown}
          inbox={inbox}
          messageStore={messageStore}
          presenceClock={store.presenceClock}
          messageActions={messageActions}
          detailPanelControl={toggle}
          onRetryList={retryList}
        />
        <WorkbenchComposer
          store={store}
          conversation={displayed}
          presenceNow={presenceNow}
          agent={agent}
          scope={snapshot.scope}
          recentTab={tab === 'recent'}
          settling={snapshot.foregroundRunning}
          focusRequest={snapshot.composerFocusRequest}
          controlsRef={composerControls}
          onOpenHistory={composerHandlers.onOpenHistory}
          detailPanelControl={toggle}
          onSendClose={composerHandlers.onSendClose}
        />
        {!displayed && !threadShown && <div className={styles.detailPanelFallbackToggle}>{toggle}</div>}
        {panel.drawerMode && <DetailDrawer open={frame.drawerOpen} onClose={frame.closeDrawer} />}
      </main>
      {panel.rightVisible && <PanelResizeHandle panel={panel} side="right" />}
      {!panel.drawerMode && <DetailRegion collapsed={frame.collapsed} />}
    </div>
  );
}
