import type { ConversationItem } from '../model/conversationTypes';
import { conversationFromPayload } from '../model/conversationStatus';
import { normalizeConversation } from '../model/normalizeConversation';
import type { PendingTagEdit } from '../listView/groupConversations';
import { failureText } from '../store/failureText';
import type { WorkbenchCore } from '../store/workbenchCore';
import type { ActionFlagStore } from './actionFlags';
import type { ActionsEnv } from './actionEnv';
import { changeCopies } from './applyResult';
import { isAssignedTo } from './guards';

/** One tag request per scope; the header shows the edit while it is saved. */
export async function saveConversationTag(
  core: WorkbenchCore,
  env: ActionsEnv,
  flags: ActionFlagStore,
  conversation: ConversationItem | undefined,
  tag: string,
  remove: boolean,
): Promise<boolean> {
  const { page } = core.deps;
  const trimmed = tag.trim();
  const capture = core.capture();
  if (!conversation?.id || !isAssignedTo(conversation, core.agentId) || !trimmed) return false;
  if (!capture.scope || !capture.token || flags.current.tagEdit?.scope === capture.scope) return false;
  const id = conversation.id;
  const edit: PendingTagEdit = { scope: capture.scope, conversationId: id, tag: trimmed, remove };
  flags.set({ tagEdit: edit });
  try {
    const result = await (remove ? env.api.removeConversationTag(id, trimmed) : env.api.tagConversation(id, trimmed));
    if (!core.isCurrent(capture)) return false;
    const record = conversationFromPayload(result.data);
    const returned = record && record.id === id ? normalizeConversation(record, undefined, core.now()).tags : undefined;
    changeCopies(core, id, (item) => {
      const old = item.tags ?? [];
      const local = remove ? old.filter((entry) => entry !== trimmed) : old.includes(trimmed) ? old : [...old, trimmed];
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
    if (flags.current.tagEdit === edit) flags.set({ tagEdit: undefined });
  }
}
