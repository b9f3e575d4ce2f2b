import type { ApiResult } from '../../../core/api/apiError';
import type { ApiClientOperations } from '../../../core/api/client';
import { answerConversation } from '../actions/applyResult';
import { normalizeNoteTimeline } from '../model/conversationText';
import type { ConversationItem, ConversationNote } from '../model/conversationTypes';
import { conversationFromPayload } from '../model/conversationStatus';
import { localSystemMessage } from '../model/localRows';
import { mergeMessageIntoList } from '../model/messageMerge';
import { upsert } from '../store/conversationLists';
import type { WorkbenchCore } from '../store/workbenchCore';
import { mergeNoteLists } from '../profile/noteLists';
import type { ProfileLoader } from '../profile/profileLoader';

export type RemarksApi = Pick<
  ApiClientOperations,
  'saveConversationRemark' | 'updateConversationRemark' | 'deleteConversationRemark'
>;

export const REMARK_LIMIT = 300;

type Runner = <T>(action: Promise<ApiResult<T>>) => Promise<ApiResult<T> | undefined>;

/**
 * Remarks are the internal notes of a conversation, written by the agent it is assigned to. Their
 * saves never reject: the runner shows a failure, so handlers may drop them.
 */
export function createRemarkActions(core: WorkbenchCore, profiles: ProfileLoader, api: RemarksApi, run: Runner) {
  const mayWrite = (conversation: ConversationItem | undefined): conversation is ConversationItem =>
    Boolean(conversation?.id) && Boolean(core.agentId) && conversation?.assignedAgentId === core.agentId;

  /** `removedId`: a deleted note, which the profile's own lists must not bring back. */
  function applyRemarkResult(conversation: ConversationItem, answer: unknown, removedId?: string) {
    const item = answerConversation(core, conversation, answer);
    if (!item?.id) return;
    core.tabList = upsert(core.tabList, item);
    core.cache = upsert(core.cache, item);
    const returned = normalizeNoteTimeline(conversationFromPayload(answer));
    profiles.updateProfiles((profile) => {
      if (profile.visitorId !== conversation.visitorId && profile.id !== conversation.dodavaviId) return undefined;
      const kept = (profile.noteTimeline ?? []).filter((note) => !removedId || note.id !== removedId);
      const noteTimeline = mergeNoteLists(kept, returned);
      return { ...profile, noteTimeline, notes: noteTimeline.at(-1)?.content ?? '' };
    });
  }

  function systemLine(id: string, content: string) {
    const line = localSystemMessage(content, undefined, core.now());
    core.setMessages(id, mergeMessageIntoList(core.messages.get(id) ?? [], line));
    core.changed();
  }

  /** True when saved; the dialog closes then. */
  async function saveRemark(conversation: ConversationItem | undefined, text: string, note?: ConversationNote) {
    const remark = text.trim();
    if (!mayWrite(conversation) || !remark) return false;
    const id = conversation.id ?? '';
    const result = await run(
      note ? api.updateConversationRemark(id, note.id, remark) : api.saveConversationRemark(id, remark),
    );
    if (!result) return false;
    core.batch(() => {
      applyRemarkResult(conversation, result.data);
      systemLine(id, '会话备注已更新');
    });
    return true;
  }

  async function deleteRemark(conversation: ConversationItem | undefined, note: ConversationNote) {
    if (!mayWrite(conversation) || !note.id) return;
    const id = conversation.id ?? '';
    const result = await run(api.deleteConversationRemark(id, note.id));
    if (!result) return;
    core.batch(() => {
      applyRemarkResult(conversation, result.data, note.id);
      systemLine(id, '会话备注已删除');
    });
  }

  return { mayWrite, saveRemark, deleteRemark };
}

export type RemarkActions = ReturnType<typeof createRemarkActions>;
