import type { ConversationItem } from '../model/conversationTypes';
import type { SendBatchSummary } from '../model/messageTypes';
import { findConversation } from '../store/conversationLists';
import { applyClosedConversation } from '../store/closingPath';
import type { WorkbenchCore } from '../store/workbenchCore';
import type { ActionsEnv } from './actionEnv';
import { closeWithGuards } from './closeActions';
import { closeRefusal } from './guards';

/** One entry of the draft after its send, its confirmation (for an unknown result) awaited. */
export interface SentEntry {
  summary: SendBatchSummary;
  /** Still not accepted and its local message still shows an unknown result. */
  unknown: boolean;
}

/** A draft snapshot taken for "send and close", sent once by `send`. */
export interface PreparedSend {
  send(): Promise<SentEntry[]> | undefined;
}

/** What the composer's send pipeline offers to "send and close". */
export interface SendThenClosePort {
  /** Refusal of the reply gate for the conversation, or nothing when replying is allowed. */
  replyRefusal(conversation: ConversationItem): string | undefined;
  /** The conversation's draft and quote as they are now; nothing when the draft is empty. */
  prepare(conversation: ConversationItem): PreparedSend | undefined;
  /** The composer holds content typed after the snapshot was taken. */
  hasNewDraft(conversationId: string): boolean;
}

/** What the workbench sees once the sends ended. */
export interface AfterSend {
  scopeCurrent: boolean;
  closedMeanwhile: boolean;
  visitorWroteMeanwhile: boolean;
  newDraft: boolean;
}

export type SendCloseDecision =
  | { kind: 'stop' }
  | { kind: 'warn'; text: string }
  | { kind: 'closed' }
  | { kind: 'close'; requiredDeliveredMessageIds: string[] };

/** The order of the checks decides which reason the agent reads. */
export function decideSendAndClose(sends: readonly SentEntry[], after: AfterSend): SendCloseDecision {
  if (!after.scopeCurrent || sends.some((send) => send.unknown)) return { kind: 'stop' };
  const summary = sends.map((send) => send.summary);
  if (summary.some((entry) => !entry.final || entry.pendingMessages.length > 0)) {
    return { kind: 'warn', text: '消息仍在渠道发送中，会话已保留，请确认送达后再结束' };
  }
  if (summary.some((entry) => !entry.completed)) {
    return { kind: 'warn', text: '快捷回复仅部分发送，会话已保留，请处理失败消息后再结束' };
  }
  if (summary.some((entry) => !entry.accepted || entry.failedMessages.length > 0)) {
    return { kind: 'warn', text: '部分消息发送失败，会话已保留，请重试后再结束' };
  }
  if (after.closedMeanwhile) return { kind: 'closed' };
  if (after.visitorWroteMeanwhile) return { kind: 'warn', text: '发送期间访客有新消息，会话未结束，请先查看并回复' };
  if (after.newDraft) return { kind: 'warn', text: '发送期间有新的草稿内容，会话未结束，请先处理新草稿' };
  const required = [...new Set(summary.flatMap((entry) => entry.requiredDeliveredMessageIds))];
  return { kind: 'close', requiredDeliveredMessageIds: required };
}

/** The composer's 发送并结束: the draft goes first, the close only when all of it arrived. */
export function sendAndClose(
  core: WorkbenchCore,
  env: ActionsEnv,
  port: SendThenClosePort,
  conversation: ConversationItem | undefined,
): void {
  const { page } = core.deps;
  if (!conversation?.id) return;
  const id = conversation.id;
  const refusal = port.replyRefusal(conversation) ?? closeRefusal(conversation, core.tab, env.actor());
  if (refusal) return page.warningToast(refusal);
  const prepared = port.prepare(conversation);
  if (!prepared) return;
  const token = core.tracker.capture();
  const capture = core.capture();
  const expected = conversation.lastVisitorMessageAt ?? '';
  env.confirm({
    title: `发送当前内容并结束与「${conversation.visitor}」的会话？`,
    content: '确认后将先发送消息；全部发送成功且期间没有访客新消息时，才会结束会话。',
    okText: '发送并结束',
    danger: true,
    onOk: async () => {
      const sending = prepared.send();
      if (!sending) return;
      const sends = await sending;
      const copy = findConversation(core.tabList, id);
      const decision = decideSendAndClose(sends, {
        scopeCurrent: core.isCurrent(capture) && token.scope === core.scope,
        closedMeanwhile: copy?.status === 'closed',
        visitorWroteMeanwhile: (copy?.lastVisitorMessageAt ?? '') !== expected,
        newDraft: port.hasNewDraft(id),
      });
      if (decision.kind === 'warn') page.warningToast(decision.text);
      if (decision.kind === 'closed' && copy) core.batch(() => applyClosedConversation(core, copy, token));
      if (decision.kind !== 'close') return;
      await closeWithGuards(
        core,
        env,
        copy ?? conversation,
        { expectedLastVisitorMessageAt: expected, requiredDeliveredMessageIds: decision.requiredDeliveredMessageIds },
        token,
      );
    },
  });
}
