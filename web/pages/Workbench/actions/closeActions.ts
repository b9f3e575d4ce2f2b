import { requestBadgeRefresh } from '../../../core/api/domEvents';
import type { ConversationItem, SelectionToken } from '../model/conversationTypes';
import { markConversationClosed } from '../model/conversationMerge';
import { mergeMessageIntoList } from '../model/messageMerge';
import { normalizeMessage } from '../model/normalizeMessage';
import { isRecord } from '../../../core/records/readers';
import { applyClosedConversation } from '../store/closingPath';
import { removeConversation } from '../store/removeConversation';
import { failureText } from '../store/failureText';
import type { WorkbenchCore } from '../store/workbenchCore';
import type { ActionsEnv } from './actionEnv';
import { answerConversation } from './applyResult';
import { closeRefusal } from './guards';

/** The close may still change the view: same scope as its token and the same sign-in. */
function closeIsCurrent(core: WorkbenchCore, token: SelectionToken, authToken: string) {
  return token.scope !== '' && token.scope === core.scope && authToken === core.deps.identity.token();
}

function statusOf(error: unknown): number | undefined {
  return isRecord(error) && typeof error.status === 'number' ? error.status : undefined;
}

/** The closing answer applied: notices and draft go, the closed copy and its system line take over. */
function applyCloseResult(
  core: WorkbenchCore,
  env: ActionsEnv,
  local: ConversationItem,
  answer: unknown,
  token: SelectionToken,
) {
  const id = local.id ?? '';
  core.dismissNotices(id);
  env.discardDraft(id);
  const closed = markConversationClosed(answerConversation(core, local, answer) ?? local, core.now());
  const closing = isRecord(answer) && isRecord(answer.message) ? normalizeMessage(answer.message) : undefined;
  if (closing?.id) core.setMessages(id, mergeMessageIntoList(core.messages.get(id) ?? [], closing));
  applyClosedConversation(core, closed, token);
}

export interface CloseGuards {
  expectedLastVisitorMessageAt?: string;
  requiredDeliveredMessageIds?: string[];
}

/** Closes with the server's guards; true when the conversation ended for this view. */
export async function closeWithGuards(
  core: WorkbenchCore,
  env: ActionsEnv,
  local: ConversationItem,
  guards: CloseGuards,
  token: SelectionToken,
): Promise<boolean> {
  const id = local.id ?? '';
  const authToken = core.deps.identity.token();
  if (!id || !closeIsCurrent(core, token, authToken)) return false;
  core.closeTokens.set(id, token);
  const guarded = guards.expectedLastVisitorMessageAt !== undefined;
  try {
    const result = await env.api.closeConversation(id, {
      clientRequestId: env.newRequestId(),
      requiredDeliveredMessageIds: guards.requiredDeliveredMessageIds ?? [],
      ...(guarded
        ? { guardLastVisitorMessage: true, expectedLastVisitorMessageAt: guards.expectedLastVisitorMessageAt }
        : {}),
    });
    if (!closeIsCurrent(core, token, authToken)) return false;
    core.batch(() => applyCloseResult(core, env, local, result.data, token));
    requestBadgeRefresh();
    return true;
  } catch (error) {
    if (!closeIsCurrent(core, token, authToken)) return false;
    const cached = core.heldCache.find(id);
    if (cached?.status === 'closed') {
      core.batch(() => applyClosedConversation(core, cached, token));
      return true;
    }
    const status = statusOf(error);
    if (status === 403 || status === 404) core.batch(() => removeConversation(core, id));
    else core.deps.page.errorToast(failureText(error, '结束失败，请稍后重试'));
    return false;
  } finally {
    if (core.closeTokens.get(id) === token) core.closeTokens.delete(id);
  }
}

/** 结束 from the list or the header: the guard, then a confirmation that waits for the close. */
export function confirmClose(core: WorkbenchCore, env: ActionsEnv, conversation: ConversationItem): void {
  const refusal = closeRefusal(conversation, core.tab, env.actor());
  if (refusal) return core.deps.page.warningToast(refusal);
  const token = core.tracker.capture();
  env.confirm({
    title: `结束与「${conversation.visitor}」的会话？`,
    content: '结束后会话只读，当天记录保留在聊天中；可点击删除移到最近。',
    okText: '结束会话',
    danger: true,
    onOk: () => closeWithGuards(core, env, conversation, {}, token),
  });
}
