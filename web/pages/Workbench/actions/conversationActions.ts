import type { ConversationItem } from '../model/conversationTypes';
import { mergeMessageIntoList } from '../model/messageMerge';
import { localSystemMessage } from '../model/localRows';
import { normalizeMessage } from '../model/normalizeMessage';
import { applyClosedConversation } from '../store/closingPath';
import { findConversation } from '../store/conversationLists';
import { removeConversation } from '../store/removeConversation';
import { switchTab } from '../store/switchTab';
import { loadTab } from '../store/loadTab';
import type { WorkbenchCore } from '../store/workbenchCore';
import { createActionFlags } from './actionFlags';
import type { ActionsEnv } from './actionEnv';
import { answerConversation, applyActionConversation, changeCopies } from './applyResult';
import { confirmClose } from './closeActions';
import { actRefusal, claimRefusal, isAssignedTo, ratingRefusal } from './guards';
import { confirmBlockChange, deleteFromRecent, moveToRecent } from './rowMenuActions';
import { sendAndClose, type SendThenClosePort } from './sendAndClose';
import { saveConversationTag } from './tagActions';
import { RATING_INVITE_CONTENT } from '../../../core/records/messageRecords';

export const DEFAULT_RATING_TEXT = '您好，感谢您的咨询。如果本次服务对您有帮助，欢迎为本次会话做出评价。';

/**
 * The conversation actions of the workbench, bound to its state and to the page's dialogs. Their
 * promises never reject: each shows its own outcome, so a view's handler may drop them.
 */
export function createConversationActions(core: WorkbenchCore, env: ActionsEnv) {
  const { page } = core.deps;
  const flags = createActionFlags(core);

  const selected = () => findConversation(core.tabList, core.selectedId) ?? core.localCopy(core.selectedId);
  const warnIf = (refusal: string | undefined) => {
    if (refusal) page.warningToast(refusal);
    return Boolean(refusal);
  };
  const appendSystemLine = (id: string, content: string) => {
    core.setMessages(
      id,
      mergeMessageIntoList(core.messages.get(id) ?? [], localSystemMessage(content, undefined, core.now())),
    );
    core.changed();
  };

  async function claimSelected(): Promise<void> {
    const conversation = selected();
    if (!conversation?.id || warnIf(claimRefusal(conversation, core.tab, core.now()))) return;
    const id = conversation.id;
    const token = core.tracker.capture();
    const capture = core.capture();
    const result = await env.run(env.api.claimConversation(id));
    if (!result || !core.isCurrent(capture)) return;
    core.batch(() => {
      applyActionConversation(core, conversation, result.data);
      const copy = findConversation(core.tabList, id);
      if (copy?.status === 'closed') {
        applyClosedConversation(core, copy, token);
        return;
      }
      appendSystemLine(id, '当前坐席已接入会话');
      switchTab(core, 'mine', id);
    });
  }

  /** The guard of the transfer and rating dialogs, run when they open and again on OK. */
  const canAct = (conversation: ConversationItem | undefined): conversation is ConversationItem =>
    Boolean(conversation?.id) && !warnIf(actRefusal(conversation as ConversationItem, core.tab, core.now()));

  async function submitTransfer(toAgentId: string, offered: readonly string[]): Promise<boolean> {
    const conversation = selected();
    if (!canAct(conversation)) return true;
    if (!offered.includes(toAgentId)) {
      page.warningToast('请选择在线的其他客服');
      return false;
    }
    const capture = core.capture();
    // The dialog closes at once; the runner shows the transfer's outcome and never rejects.
    void env
      .run(env.api.transferConversation(conversation.id ?? '', { toAgentId }), { success: false })
      .then((result) => {
        if (!result || !core.isCurrent(capture)) return;
        // Handed to the colleague: it leaves this agent's lists, with nothing more to ask of it.
        const handed = answerConversation(core, conversation, result.data);
        if (handed && !isAssignedTo(handed, core.agentId)) core.batch(() => removeConversation(core, handed.id ?? ''));
        else applyActionConversation(core, conversation, result.data);
        page.successToast('转接成功');
      });
    return true;
  }

  /** True when the rating dialog may open; a final refusal also closes it. */
  function ratingCheck(conversation: ConversationItem | undefined): 'ok' | 'close' | 'keep' {
    if (!canAct(conversation)) return 'close';
    const refusal = ratingRefusal(conversation);
    if (!refusal) return 'ok';
    page.warningToast(refusal.text);
    return refusal.final ? 'close' : 'keep';
  }

  async function submitRatingInvite(text: string): Promise<void> {
    const conversation = selected();
    if (!conversation?.id) return;
    const id = conversation.id;
    const capture = core.capture();
    const content = text.trim();
    const result = await env.run(env.api.inviteRating(id, content));
    if (!result || !core.isCurrent(capture)) return;
    core.batch(() => {
      const answer = normalizeMessage(result.data ?? {});
      const message = answer.id
        ? { ...answer, content: answer.content || content || RATING_INVITE_CONTENT }
        : localSystemMessage(content || RATING_INVITE_CONTENT, `rating-${core.now()}`, core.now());
      core.setMessages(id, mergeMessageIntoList(core.messages.get(id) ?? [], message));
      changeCopies(core, id, (item) => ({ ...item, ratingInvited: true, ratingInvitedAt: message.timestamp }));
    });
  }

  async function refreshConversationList(): Promise<void> {
    env.refreshPresence();
    const applied = await loadTab(core, core.tab, { silent: true });
    if (applied) page.successToast('列表已刷新');
  }

  return {
    subscribe: flags.subscribe,
    getSnapshot: flags.getSnapshot,
    selected,
    confirmClose: (conversation: ConversationItem) => confirmClose(core, env, conversation),
    sendAndClose: (port: SendThenClosePort, conversation: ConversationItem | undefined) =>
      sendAndClose(core, env, port, conversation),
    claimSelected,
    canAct,
    submitTransfer,
    ratingCheck,
    submitRatingInvite,
    confirmBlock: (conversation: ConversationItem, onStatus?: (status: string) => void) =>
      confirmBlockChange(core, env, conversation, true, onStatus),
    confirmUnblock: (conversation: ConversationItem, onStatus?: (status: string) => void) =>
      confirmBlockChange(core, env, conversation, false, onStatus),
    moveToRecent: (conversation: ConversationItem) => moveToRecent(core, env, flags, conversation),
    deleteFromRecent: (row: ConversationItem, afterSuccess?: () => void) =>
      deleteFromRecent(core, env, row, afterSuccess),
    canTag: () => isAssignedTo(selected(), core.agentId),
    saveConversationTag: (tag: string, remove: boolean) =>
      saveConversationTag(core, env, flags, selected(), tag, remove),
    refreshConversationList,
  };
}

export type ConversationActions = ReturnType<typeof createConversationActions>;
