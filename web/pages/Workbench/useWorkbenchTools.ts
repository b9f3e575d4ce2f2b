import { useCallback, type RefObject } from 'react';
import type { AgentProfile } from '../../core/api/agentProfile';
import { useActionDialogs } from './actions/ActionDialogs';
import { useConversationActions } from './actions/useConversationActions';
import type { ComposerControls } from './composer/composerTypes';
import { useDetailPanel } from './detail/useDetailPanel';
import { useChatHistory } from './history/useChatHistory';
import type { ConversationItem } from './model/conversationTypes';
import type { WorkbenchSnapshot } from './store/storeTypes';
import type { WorkbenchStore } from './store/workbenchStore';

interface ToolsInput {
  store: WorkbenchStore;
  agent: AgentProfile | null;
  snapshot: WorkbenchSnapshot;
  presence: { refresh(options: { force: boolean }): Promise<unknown> };
  /** The close's draft and the detail panel's quick replies go through the composer. */
  composerControls: RefObject<ComposerControls>;
}

/** The conversation actions with their dialogs, the detail panel and the chat history drawer. */
export function useWorkbenchTools({ store, agent, snapshot, presence, composerControls }: ToolsInput) {
  // A failed read leaves the colleagues as they were; the store's poll reads them again.
  const refreshPresence = () => {
    presence.refresh({ force: true }).catch(() => undefined);
  };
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
  const { profiles } = detail;
  /** The block or unblock result reaches the profile shown for that visitor. */
  const blockStatus = useCallback(
    (row: ConversationItem) => (status: string) =>
      profiles.updateProfiles((profile) => (profile.visitorId === row.visitorId ? { ...profile, status } : undefined)),
    [profiles],
  );
  const dialogs = useActionDialogs({
    actions,
    agentId: agent?.id ?? '',
    selectedId: snapshot.selectedId,
    scope: snapshot.scope,
    tagSaving: flags.tagEdit?.scope === snapshot.scope,
    refreshPresence,
  });
  return { actions, flags, modalHolder, detail, history, blockStatus, dialogs };
}
