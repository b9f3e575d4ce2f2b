import { createPublisher } from '../../../core/stores/externalStore';
import type { ConversationItem } from '../model/conversationTypes';
import { mergeMessageIntoList } from '../model/messageMerge';
import { localSystemMessage } from '../model/localRows';
import { normalizeMessage } from '../model/normalizeMessage';
import { normalizeConversation } from '../model/normalizeConversation';
import { conversationFromPayload } from '../model/conversationStatus';
import { closedIdsOfRow, type PendingTagEdit } from '../listView/groupConversations';
import { applyClosedConversation } from '../store/closingPath';
import { findConversation } from '../store/conversationLists';
import { failureText } from '../store/failureText';
import { removeConversation } from '../store/removeConversation';
import { archiveConversationsLocally, switchTab } from '../store/switchTab';
import { loadTab } from '../store/loadTab';
import type { WorkbenchCore } from '../store/workbenchCore';
import type { ActionsEnv } from './actionEnv';
import { answerConversation, applyActionConversation, changeCopies } from './applyResult';
import { confirmClose } from './closeActions';
import { actRefusal, claimRefusal, isAssignedTo, ratingRefusal } from './guards';
import { hideFromRecent, withVisitorStatus } from './rowChanges';
import { sendAndClose, type SendThenClosePort } from './sendAndClose';
import { RATING_INVITE_CONTENT } from '../../../core/records/messageRecords';
import { trimmedString } from '../../../core/records/readers';

export const DEFAULT_RATING_TEXT = '您好，感谢您的咨询。如果本次服务对您有帮助，欢迎为本次会话做出评价。';

/** What the views read of the running actions. */
export interface ActionFlags {
  tagEdit?: PendingTagEdit;
  archiveSaving: boolean;
}

/**
 * The conversation actions of the workbench, bound to its state and to the page's dialogs. Their
 * promises never reject: each shows its own outcome, so a view's handler may drop them.
 */
export function createConversationActions(core: WorkbenchCore, env: ActionsEnv) {
  const { page } = core.deps;
  let flags: ActionFlags = { archiveSaving: false };
  const publisher = createPublisher<ActionFlags>(flags);
  const setFlags = (change: Partial<ActionFlags>) => {
    flags = { ...flags, ...change };
    publisher.publish(flags);
  };
  let archiving = false;
  let flagScope = core.scope;
  // A scope change ends whatever lock the old scope held.
  core.subscribe(() => {
    if (core.scope === flagScope) return;
    flagScope = core.scope;
    archiving = false;
    if (flags.tagEdit || flags.archiveSaving) setFlags({ tagEdit: undefined, archiveSaving: false });
  });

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

  /** The block state lands on the rows of the conversation; the profile follows through `onBlocked`. */
  function confirmBlockChange(conversation: ConversationItem, block: boolean, onStatus?: (status: string) => void) {
    const id = conversation.id ?? '';
    if (!id) return;
    env.confirm({
      title: block ? `确认将「${conversation.visitor}」加入黑名单？` : `确认取消拉黑「${conversation.visitor}」？`,
      content: block
        ? '加入后会阻止该访客再次发起会话，并保留本次处理记录。'
        : '取消后该访客可重新发起会话，当前处理记录会保留。',
      okText: block ? '加入黑名单' : '取消拉黑',
      danger: block,
      onOk: async () => {
        const capture = core.capture();
        const result = await env.run(block ? env.api.blockConversation(id) : env.api.unblockConversation(id));
        if (!result || !core.isCurrent(capture)) return;
        const status = block ? 'blocked' : trimmedString((result.data as { status?: unknown })?.status) || 'offline';
        changeCopies(core, id, (item) => withVisitorStatus(item, status));
        onStatus?.(status);
      },
    });
  }

  function moveToRecent(conversation: ConversationItem): void {
    const id = conversation.id ?? '';
    if (!id || core.tab !== 'mine' || conversation.status !== 'closed' || !isAssignedTo(conversation, core.agentId)) {
      return;
    }
    if (archiving) return;
    const capture = core.capture();
    env.confirm({
      title: `将「${conversation.visitor}」移到最近？`,
      content: '将此访客在你名下已结束的会话从聊天移到最近，聊天记录保留。',
      okText: '删除',
      danger: true,
      lockedWhileRunning: true,
      onOk: async () => {
        if (archiving) return Promise.reject(new Error('busy'));
        if (!core.isCurrent(capture)) return undefined;
        archiving = true;
        setFlags({ archiveSaving: true });
        try {
          const result = await env.api.archiveChatConversations([id]);
          if (!core.isCurrent(capture)) return undefined;
          const answer = (result.data ?? {}) as Record<string, unknown>;
          const ids = Array.isArray(answer.archivedConversationIds)
            ? answer.archivedConversationIds.filter((entry): entry is string => typeof entry === 'string' && !!entry)
            : [];
          const archivedAt = trimmedString(answer.archivedAt);
          if (!ids.includes(id) || Number.isNaN(Date.parse(archivedAt))) {
            throw new Error('未取得移到最近的确认结果，请刷新后重试');
          }
          core.batch(() => archiveConversationsLocally(core, ids, archivedAt));
          page.successToast('已移到最近');
          return undefined;
        } catch (error) {
          if (!core.isCurrent(capture)) return undefined;
          page.errorToast(failureText(error, '移到最近失败，请重试'));
          throw error;
        } finally {
          if (core.isCurrent(capture)) {
            archiving = false;
            setFlags({ archiveSaving: false });
          }
        }
      },
    });
  }

  function deleteFromRecent(row: ConversationItem, afterSuccess?: () => void): void {
    const ids = closedIdsOfRow(row, core.tabList);
    if (!ids.length) return;
    env.confirm({
      title: `确认删除「${row.visitor}」的最近记录？`,
      content: '只会从你自己的“最近”列表中移除。会话、消息、聊天记录和访客资料都会保留，其他客服不受影响。',
      okText: '删除',
      danger: true,
      onOk: async () => {
        const capture = core.capture();
        const selectedAtConfirm = core.selectedId;
        const result = await env.run(env.api.hideRecentConversations(ids), {
          loading: '正在删除...',
          throwOnError: true,
        });
        if (!result || !core.isCurrent(capture)) return;
        const extra = (result.data?.hiddenConversationIds ?? []).filter(
          (entry): entry is string => typeof entry === 'string' && entry.trim() !== '',
        );
        afterSuccess?.();
        core.batch(() => hideFromRecent(core, new Set([...ids, ...extra]), selectedAtConfirm));
        // The silent load applies its own result and failure.
        void loadTab(core, 'recent', { silent: true });
      },
    });
  }

  /** One tag request per scope; the header shows the edit while it is saved. */
  async function saveConversationTag(tag: string, remove: boolean): Promise<boolean> {
    const conversation = selected();
    const trimmed = tag.trim();
    const capture = core.capture();
    if (!conversation?.id || !isAssignedTo(conversation, core.agentId) || !trimmed) return false;
    if (!capture.scope || !capture.token || flags.tagEdit?.scope === capture.scope) return false;
    const id = conversation.id;
    const edit: PendingTagEdit = { scope: capture.scope, conversationId: id, tag: trimmed, remove };
    setFlags({ tagEdit: edit });
    try {
      const result = await (remove ? env.api.removeConversationTag(id, trimmed) : env.api.tagConversation(id, trimmed));
      if (!core.isCurrent(capture)) return false;
      const record = conversationFromPayload(result.data);
      const returned =
        record && record.id === id ? normalizeConversation(record, undefined, core.now()).tags : undefined;
      changeCopies(core, id, (item) => {
        const old = item.tags ?? [];
        const local = remove
          ? old.filter((entry) => entry !== trimmed)
          : old.includes(trimmed)
            ? old
            : [...old, trimmed];
        return { ...item, tags: returned ?? local };
      });
      return true;
    } catch (error) {
      if (core.isCurrent(capture)) {
        const fallback = remove ? '移除标签失败，请重试' : '保存标签失败，请重试';
        page.errorToast(error instanceof Error ? failureText(error, fallback) : fallback);
      }
      return false;
    } finally {
      if (flags.tagEdit === edit) setFlags({ tagEdit: undefined });
    }
  }

  async function refreshConversationList(): Promise<void> {
    env.refreshPresence();
    const applied = await loadTab(core, core.tab, { silent: true });
    if (applied) page.successToast('列表已刷新');
  }

  return {
    subscribe: publisher.subscribe,
    getSnapshot: publisher.getSnapshot,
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
      confirmBlockChange(conversation, true, onStatus),
    confirmUnblock: (conversation: ConversationItem, onStatus?: (status: string) => void) =>
      confirmBlockChange(conversation, false, onStatus),
    moveToRecent,
    deleteFromRecent,
    canTag: () => isAssignedTo(selected(), core.agentId),
    saveConversationTag,
    refreshConversationList,
  };
}

export type ConversationActions = ReturnType<typeof createConversationActions>;
