import type { ActionDialogs } from '../actions/ActionDialogs';
import type { ActionFlags } from '../actions/actionFlags';
import type { ConversationActions } from '../actions/conversationActions';
import { isAssignedTo } from '../actions/guards';
import type { ConversationItem, WorkbenchTab } from '../model/conversationTypes';
import type { ChatHeaderActions } from './ChatHeader';

/** The follow-up openers of the detail side (tickets, trail, remarks). */
export interface FollowUpOpeners {
  ticketCreatePermitted: boolean;
  openCreateTicket(): void;
  openVisitorTrail(): void;
  openRemarkEditor(): void;
}

export interface HeaderActionInput {
  selected: ConversationItem;
  tab: WorkbenchTab;
  agentId: string;
  actions: ConversationActions;
  flags: ActionFlags;
  dialogs: ActionDialogs;
  detail: FollowUpOpeners;
  /** The block or unblock result reaches the profile shown for that visitor. */
  blockStatus(row: ConversationItem): (status: string) => void;
}

/** The chat header's permissions and callbacks, from the page's actions, dialogs and detail side. */
export function chatHeaderActions(input: HeaderActionInput): ChatHeaderActions {
  const { selected, tab, agentId, actions, flags, dialogs, detail } = input;
  const assigned = isAssignedTo(selected, agentId);
  return {
    canArchiveConversation: tab === 'mine' && selected.status === 'closed' && assigned,
    canCreateTicket: detail.ticketCreatePermitted,
    canTagConversation: assigned,
    canTransferConversation: true,
    canViewVisitorTrail: true,
    canManageNotes: assigned,
    tagSaving: flags.tagEdit !== undefined && flags.tagEdit.conversationId === selected.id,
    archiveSaving: flags.archiveSaving,
    onClose: () => actions.confirmClose(selected),
    onArchive: () => actions.moveToRecent(selected),
    // The claim shows its own outcome.
    onClaim: () => void actions.claimSelected(),
    onTag: dialogs.openTag,
    onRemoveTag: dialogs.removeTag,
    onTransfer: dialogs.openTransfer,
    onInviteRating: dialogs.openRating,
    onBlock: () => actions.confirmBlock(selected, input.blockStatus(selected)),
    onUnblock: () => actions.confirmUnblock(selected, input.blockStatus(selected)),
    onCreateTicket: detail.openCreateTicket,
    onViewTrail: detail.openVisitorTrail,
    onRemark: () => detail.openRemarkEditor(),
  };
}
