import { message, Modal } from 'antd';
import { useCallback, useEffect, useMemo, useState, useSyncExternalStore } from 'react';
import type { AgentProfile } from '../../../core/api/agentProfile';
import { ApiClient } from '../../../core/api/client';
import { useStoreReader } from '../../../core/stores';
import { DrawnWhileOpen } from '../../../core/widgets/DrawnWhileOpen';
import { runAction } from '../../../core/widgets/useAction';
import { findConversation } from '../store/conversationLists';
import type { WorkbenchStore } from '../store/workbenchStore';
import type { ConversationItem, ConversationNote } from '../model/conversationTypes';
import { createProfileLoader } from '../profile/profileLoader';
import { createRemarkActions } from '../followUp/remarks';
import { RemarkDialog } from '../followUp/RemarkDialog';
import { useVisitorTrail } from '../followUp/useVisitorTrail';
import { VisitorTrailDialog } from '../followUp/VisitorTrailDialog';
import type { VisitorTimelineEvent } from '../../../core/visitors/trailEvents';
import { actRefusal } from '../actions/guards';
import { canReplyToConversation, replyGateInputs } from '../replyGates/replyGate';
import { useCreateTicket } from './useCreateTicket';
import { showContactCard } from './ContactCardDialog';
import { DetailPanel } from './DetailPanel';

interface DetailInput {
  store: WorkbenchStore;
  agent: AgentProfile | null;
  /** Puts a chosen quick reply into the displayed conversation's draft. */
  onQuickReplySend(contentHtml: string): void;
}

/** The detail panel of the selected conversation with its profile, remarks and contact card. */
export function useDetailPanel({ store, agent, onQuickReplySend }: DetailInput) {
  const [modal, modalHolder] = Modal.useModal();
  const core = store.core;
  const profiles = useMemo(() => createProfileLoader(core, ApiClient), [core]);
  useEffect(() => () => profiles.dispose(), [profiles]);
  const shown = useSyncExternalStore(profiles.subscribe, profiles.getSnapshot);
  const snapshot = useSyncExternalStore(store.subscribe, store.getSnapshot);
  const remarks = useMemo(
    () => createRemarkActions(core, profiles, ApiClient, (action) => runAction(action, { loading: '处理中...' })),
    [core, profiles],
  );
  const [remark, setRemark] = useState<{ open: boolean; text: string; note?: ConversationNote }>({
    open: false,
    text: '',
  });
  const conversation: ConversationItem | undefined =
    findConversation(snapshot.tabList, snapshot.selectedId) ?? core.localCopy(snapshot.selectedId);
  const agentId = agent?.id ?? '';
  const showError = useCallback((text: string) => void message.error(text), []);
  const keepTrail = useCallback(
    (events: VisitorTimelineEvent[]) =>
      profiles.updateProfiles((profile) =>
        profile.visitorId === shown.profile?.visitorId ? { ...profile, recentEvents: events } : undefined,
      ),
    [profiles, shown.profile?.visitorId],
  );
  const tickets = useCreateTicket(core, agent);
  // Colleagues' names as the panel draws: read, not followed, since presence frames come many a second.
  const presence = useStoreReader('presence');
  const trail = useVisitorTrail(ApiClient, snapshot.selectedId, shown.profile, showError, keepTrail);

  const agentNameById = (id: string) => {
    if (id === agentId) return agent?.name;
    const entry = presence().agents.find((candidate) => candidate.id === id);
    return typeof entry?.name === 'string' ? entry.name : undefined;
  };

  const openRemarkEditor = (note?: ConversationNote) => {
    if (!remarks.mayWrite(conversation)) return;
    setRemark({ open: true, text: note?.content ?? '', note });
  };
  const closeRemark = () => setRemark({ open: false, text: '' });

  const renameVisitor = async (name: string) => (conversation ? store.renameVisitor(name, conversation) : false);

  const panel = () => (
    <DetailPanel
      dodavavi={shown.profile}
      conversation={conversation}
      recent={snapshot.tab === 'recent'}
      vip={(conversation?.vip ?? false) === true}
      presenceClock={store.presenceClock}
      ticketsApi={ApiClient}
      pageVisitsApi={ApiClient}
      ticketsRevision={tickets.created}
      onCreateTicket={
        tickets.permitted && conversation
          ? { enabled: !actRefusal(conversation, snapshot.tab, snapshot.presenceNow), open: tickets.openCreateTicket }
          : undefined
      }
      onAddNote={remarks.mayWrite(conversation) ? () => openRemarkEditor() : undefined}
      currentAgentId={agentId}
      agentNameById={agentNameById}
      // The card and the remarks show their own failures.
      onAction={(kind) => void showContactCard(modal, shown.profile, conversation?.dodavaviId, kind)}
      onViewTrail={trail.openTrail}
      replyDisabled={!conversation || !canReplyToConversation(replyGateInputs(conversation, agent ?? {}))}
      onQuickReplySend={onQuickReplySend}
      onNameChange={renameVisitor}
      onEditNote={openRemarkEditor}
      onDeleteNote={(note) => void remarks.deleteRemark(conversation, note)}
    />
  );

  const dialogs = (
    <>
      {modalHolder}
      {tickets.modal}
      <DrawnWhileOpen open={trail.open}>
        <VisitorTrailDialog
          open={trail.open}
          conversation={conversation}
          profile={shown.profile}
          events={trail.events}
          loading={trail.loading}
          hasMore={trail.hasMore}
          presenceClock={store.presenceClock}
          onLoadMore={trail.loadMore}
          onClose={trail.close}
        />
      </DrawnWhileOpen>
      <DrawnWhileOpen open={remark.open}>
        <RemarkDialog
          open={remark.open}
          text={remark.text}
          note={remark.note}
          onTextChange={(text) => setRemark((current) => ({ ...current, text }))}
          onCancel={closeRemark}
          onSave={() => {
            // The save shows its own failure; the editor closes once it is saved.
            void remarks.saveRemark(conversation, remark.text, remark.note).then((saved) => saved && closeRemark());
          }}
        />
      </DrawnWhileOpen>{' '}
    </>
  );

  return {
    panel,
    dialogs,
    profiles,
    profile: shown.profile,
    conversation,
    openRemarkEditor,
    openCreateTicket: tickets.openCreateTicket,
    ticketCreatePermitted: tickets.permitted,
    openVisitorTrail: trail.openTrail,
  };
}
