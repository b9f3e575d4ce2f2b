import type { ConversationItem } from '../model/conversationTypes';
import { closedIdsOfRow } from '../listView/groupConversations';
import { failureText } from '../store/failureText';
import { loadTab } from '../store/loadTab';
import { archiveConversationsLocally } from '../store/switchTab';
import type { WorkbenchCore } from '../store/workbenchCore';
import type { ActionFlagStore } from './actionFlags';
import type { ActionsEnv } from './actionEnv';
import { changeCopies } from './applyResult';
import { isAssignedTo } from './guards';
import { hideFromRecent, withVisitorStatus } from './rowChanges';
import { trimmedString } from '../../../core/records/readers';

/** The block state lands on the rows of the conversation; the profile follows through `onBlocked`. */
export function confirmBlockChange(
  core: WorkbenchCore,
  env: ActionsEnv,
  conversation: ConversationItem,
  block: boolean,
  onStatus?: (status: string) => void,
) {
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

/** 移到最近: one at a time; the dialog stays locked while it runs. */
export function moveToRecent(
  core: WorkbenchCore,
  env: ActionsEnv,
  flags: ActionFlagStore,
  conversation: ConversationItem,
) {
  const { page } = core.deps;
  const id = conversation.id ?? '';
  if (!id || core.tab !== 'mine' || conversation.status !== 'closed' || !isAssignedTo(conversation, core.agentId)) {
    return;
  }
  if (flags.archiving) return;
  const capture = core.capture();
  env.confirm({
    title: `将「${conversation.visitor}」移到最近？`,
    content: '将此访客在你名下已结束的会话从聊天移到最近，聊天记录保留。',
    okText: '删除',
    danger: true,
    lockedWhileRunning: true,
    onOk: async () => {
      if (flags.archiving) return Promise.reject(new Error('busy'));
      if (!core.isCurrent(capture)) return undefined;
      flags.archiving = true;
      flags.set({ archiveSaving: true });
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
          flags.archiving = false;
          flags.set({ archiveSaving: false });
        }
      }
    },
  });
}

/** Hides the row's closed conversations from this agent's 最近, selecting the next row. */
export function deleteFromRecent(
  core: WorkbenchCore,
  env: ActionsEnv,
  row: ConversationItem,
  afterSuccess?: () => void,
) {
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
