import { useRef } from 'react';
import { shallowEqual } from '../../../core/records/keepUnchanged';
import { useStableHandlers } from '../../../core/widgets/useStableHandlers';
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

type HeaderPermissions = Pick<
  ChatHeaderActions,
  | 'canArchiveConversation'
  | 'canCreateTicket'
  | 'canTagConversation'
  | 'canTransferConversation'
  | 'canViewVisitorTrail'
  | 'canManageNotes'
  | 'tagSaving'
  | 'archiveSaving'
>;
type HeaderHandlers = Omit<ChatHeaderActions, keyof HeaderPermissions>;

function headerPermissions(input: HeaderActionInput): HeaderPermissions {
  const { selected, tab, agentId, flags, detail } = input;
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
  };
}

function headerHandlers(input: HeaderActionInput): HeaderHandlers {
  const { selected, actions, dialogs, detail } = input;
  return {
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

/**
 * The chat header's permissions and callbacks for the selected conversation, from the page's
 * actions, dialogs and detail side. The callbacks keep their identity across the page's draws (they
 * act on the conversation shown when they run), so the header draws again only for what it shows.
 */
export function useChatHeaderActions(input: HeaderActionInput | undefined): ChatHeaderActions | undefined {
  const handlers = useStableHandlers(input ? headerHandlers(input) : {});
  const held = useRef<ChatHeaderActions>();
  const next = input && { ...headerPermissions(input), ...(handlers as HeaderHandlers) };
  // The same permissions give the same object: the header is not drawn again for the page's other changes.
  held.current = next && held.current && shallowEqual(held.current, next) ? held.current : next;
  return held.current;
}
