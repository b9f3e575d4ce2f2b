import type { App } from 'antd';
import { ApiClient } from '../../../core/api/client';
import type { SendThenClosePort } from '../actions/sendAndClose';
import { quoteFromMessage, senderLabel } from '../model/messageQuote';
import type { ChatMessage } from '../model/messageTypes';
import { makeClientId } from '../send/localEcho';
import { canQuoteMessage, canRecallMessage, RECALL_DIALOG } from '../send/recall';
import type { SendPipeline } from '../send/sendPipeline';
import { sendsSettled } from '../send/sendsSettled';
import type { SendTargets } from '../send/workbenchSendTargets';
import type { ComposerMemory } from './composerMemory';
import type { ComposerControls } from './composerTypes';
import { insertQuickResource, type QuickResourceTarget } from './insertQuickResource';
import type { ComposerRefs } from './composerHooks';

/** What the controls work with, as the composer's render holds it. */
export interface ControlsContext extends ComposerRefs {
  memory: ComposerMemory;
  pipeline: SendPipeline;
  targets: SendTargets;
  feedback: ReturnType<typeof App.useApp>;
  quickTarget: QuickResourceTarget;
  /** Warns and answers true when the gate refuses replies. */
  refuse(): boolean;
}

/** The composer side of the message view's retry, recall, discard and quote, and of 发送并结束. */
export function composerControls(context: ControlsContext): ComposerControls {
  const { latest, gateRef, pipeline, memory, editorRef, bump } = context;
  const { drafts, quotes } = memory;
  return {
    retryMessage(chosen) {
      const id = latest.current.conversation?.id;
      if (!id || context.refuse()) return;
      // The send shows its outcome on its echo.
      void pipeline.retryMessage(id, chosen);
    },
    canRecallMessage: (chosen) =>
      canRecallMessage(
        {
          conversationId: latest.current.conversation?.id,
          agentId: latest.current.agent?.id,
          channel: latest.current.conversation?.channel ?? '',
          closed: latest.current.conversation?.status === 'closed',
          recent: latest.current.recentTab,
        },
        chosen,
      ),
    recallMessage: (chosen) => confirmRecall(context, chosen),
    discardSend(chosen) {
      const id = latest.current.conversation?.id;
      if (id) pipeline.discardSend(id, chosen);
    },
    canQuoteMessage: (chosen) =>
      canQuoteMessage(
        { repliable: gateRef.current.allowed, channel: latest.current.conversation?.channel ?? '' },
        chosen,
      ),
    quoteMessage(chosen) {
      const current = latest.current.conversation;
      if (!current?.id) return;
      const quote = quoteFromMessage(chosen);
      quote.senderName = senderLabel(chosen, current.visitor, latest.current.agent?.name || '客服');
      quotes.set(current.id, quote);
      memory.save(current.id);
      bump();
      editorRef.current?.focus();
    },
    insertQuickResource: (html) => insertQuickResource(context.quickTarget, html),
    sendThenClose: sendThenClosePort(context),
    discardDraft(id) {
      drafts.remove(id);
      quotes.delete(id);
      memory.save(id);
      if (id === latest.current.conversation?.id) {
        bump();
        editorRef.current?.sync();
      }
    },
  };
}

/** Asks before recalling; a recall of another scope's page is dropped when it answers. */
function confirmRecall({ latest, targets, feedback }: ControlsContext, chosen: ChatMessage) {
  const { message, modal } = feedback;
  const id = latest.current.conversation?.id;
  if (!id || !chosen.id) return;
  const scope = latest.current.scope;
  const requestId = makeClientId();
  modal.confirm({
    title: RECALL_DIALOG.title,
    content: RECALL_DIALOG.content,
    okText: RECALL_DIALOG.okText,
    okButtonProps: { danger: true },
    cancelText: RECALL_DIALOG.cancelText,
    keyboard: false,
    onOk: async () => {
      if (latest.current.scope !== scope) return;
      try {
        await ApiClient.recallConversationMessage(id, chosen.id ?? '', requestId);
      } catch (error) {
        if (latest.current.scope !== scope) return;
        void message.error(error instanceof Error && error.message ? error.message : RECALL_DIALOG.failed);
        throw error;
      }
      if (latest.current.scope !== scope) return;
      targets.dropRecalled(id, chosen.id ?? '', chosen.clientMessageId ?? '');
      void message.success(RECALL_DIALOG.done);
      targets.reloadTab();
    },
  });
}

/** The pipeline's side of 发送并结束: the draft as it stands is sent, and its confirmations awaited. */
function sendThenClosePort({ latest, gateRef, pipeline, targets, memory }: ControlsContext): SendThenClosePort {
  const { drafts, quotes } = memory;
  return {
    replyRefusal: (chosen) =>
      chosen.id !== latest.current.conversation?.id || !gateRef.current.allowed
        ? gateRef.current.reason || '当前会话不可回复'
        : undefined,
    prepare(chosen) {
      const id = chosen.id ?? '';
      const snapshot = drafts.snapshot(id);
      if (!id || snapshot.entries.length === 0) return undefined;
      const quote = quotes.get(id);
      const scope = latest.current.scope;
      const settle = {
        messages: (conversationId: string) => targets.list.messages(conversationId),
        takeConfirmation: pipeline.takeConfirmation,
        mergeMessages: targets.list.mergeMessages,
        isScopeCurrent: () => Boolean(scope) && latest.current.scope === scope,
      };
      return {
        send() {
          const sends = pipeline.sendDraftSnapshot(snapshot, quote);
          return sends.length ? sendsSettled(settle, id, sends) : undefined;
        },
      };
    },
    hasNewDraft: (id) => drafts.snapshot(id).entries.length > 0,
  };
}
