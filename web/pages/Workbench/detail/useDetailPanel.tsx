import { message, Modal } from 'antd';
import { useCallback, useEffect, useMemo, useState, useSyncExternalStore } from 'react';
import type { AgentProfile } from '../../../core/api/agentProfile';
import { ApiClient } from '../../../core/api/client';
import { useStoreReader } from '../../../core/stores';
import { DrawnWhileOpen } from '../../../core/widgets/DrawnWhileOpen';
import { runAction } from '../../../core/widgets/useAction';
import { useStableHandlers } from '../../../core/widgets/useStableHandlers';
import { findConversation } from '../store/conversationLists';
import type { WorkbenchStore } from '../store/workbenchStore';
import type { ConversationItem, ConversationNote } from '../model/conversationTypes';
import { LIST_FIGURES, useShownConversation } from '../model/shownConversation';
import { createProfileLoader } from '../profile/profileLoader';
import { createRemarkActions, type RemarkActions } from '../followUp/remarks';
import { RemarkDialog } from '../followUp/RemarkDialog';
import { useVisitorTrail } from '../followUp/useVisitorTrail';
import { VisitorTrailDialog } from '../followUp/VisitorTrailDialog';
import type { VisitorTimelineEvent } from '../../../core/visitors/trailEvents';
import { useCreateTicket } from './useCreateTicket';
import { showContactCard } from './ContactCardDialog';
import { DeferredDetailPanel } from './DeferredDetailPanel';

interface DetailInput {
  store: WorkbenchStore;
  agent: AgentProfile | null;
  /** Puts a chosen quick reply into the displayed conversation's draft. */
  onQuickReplySend(contentHtml: string): void;
}

/**
 * Colleagues' names as the notes draw: read, not followed, since presence frames come many a
 * second. Called while drawing, so it is a callback of its own inputs, not a stable handler.
 */
function useAgentNameById(agent: AgentProfile | null) {
  const presence = useStoreReader('presence');
  const agentId = agent?.id ?? '';
  const agentName = agent?.name;
  return useCallback(
    (id: string) => {
      if (id === agentId) return agentName;
      const entry = presence().agents.find((candidate) => candidate.id === id);
      return typeof entry?.name === 'string' ? entry.name : undefined;
    },
    [agentId, agentName, presence],
  );
}

/** The remark editor's state: opened on a new remark or on one to edit, while remarks may be written. */
function useRemarkEditor(remarks: RemarkActions, conversation: ConversationItem | undefined) {
  const [remark, setRemark] = useState<{ open: boolean; text: string; note?: ConversationNote }>({
    open: false,
    text: '',
  });
  const openRemarkEditor = (note?: ConversationNote) => {
    if (!remarks.mayWrite(conversation)) return;
    setRemark({ open: true, text: note?.content ?? '', note });
  };
  const closeRemark = () => setRemark({ open: false, text: '' });
  return { remark, setRemark, openRemarkEditor, closeRemark };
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
  const conversation: ConversationItem | undefined =
    findConversation(snapshot.tabList, snapshot.selectedId) ?? core.localCopy(snapshot.selectedId);
  const { remark, setRemark, openRemarkEditor, closeRemark } = useRemarkEditor(remarks, conversation);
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
  const agentNameById = useAgentNameById(agent);
  // The panel shows the visitor's presence, not the list's figures.
  const panelConversation = useShownConversation(conversation, LIST_FIGURES);
  const trail = useVisitorTrail(ApiClient, snapshot.selectedId, shown.profile, showError, keepTrail);

  // The panel draws again only for what it shows: its handlers keep their identity.
  const handlers = useStableHandlers({
    onAddNote: remarks.mayWrite(conversation) ? () => openRemarkEditor() : undefined,
    // The card and the remarks show their own failures.
    onAction: (kind: 'email' | 'phone') => void showContactCard(modal, shown.profile, conversation?.dodavaviId, kind),
    onViewTrail: trail.openTrail,
    onQuickReplySend,
    onNameChange: async (name: string) => (conversation ? store.renameVisitor(name, conversation) : false),
    onEditNote: openRemarkEditor,
    onDeleteNote: (note: ConversationNote) => void remarks.deleteRemark(conversation, note),
    openCreateTicket: tickets.openCreateTicket,
  });
  const ticketEntry = useMemo(
    () => ({ permitted: tickets.permitted, open: handlers.openCreateTicket }),
    [tickets.permitted, handlers],
  );

  const panel = () => (
    <DeferredDetailPanel
      profile={shown.profile}
      conversation={panelConversation}
      tickets={ticketEntry}
      tab={snapshot.tab}
      presenceNow={snapshot.presenceNow}
      agent={agent}
      recent={snapshot.tab === 'recent'}
      presenceClock={store.presenceClock}
      ticketsApi={ApiClient}
      pageVisitsApi={ApiClient}
      ticketsRevision={tickets.created}
      onAddNote={handlers.onAddNote}
      currentAgentId={agentId}
      agentNameById={agentNameById}
      onAction={handlers.onAction}
      onViewTrail={handlers.onViewTrail}
      onQuickReplySend={handlers.onQuickReplySend}
      onNameChange={handlers.onNameChange}
      onEditNote={handlers.onEditNote}
      onDeleteNote={handlers.onDeleteNote}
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
