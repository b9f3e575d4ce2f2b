import { App, Button } from 'antd';
import { useEffect, useImperativeHandle, useMemo, useReducer, useRef, type ReactNode, type Ref } from 'react';
import { ApiClient } from '../../../core/api/client';
import { agentSocket } from '../../../core/realtime/agentSocket';
import type { SendThenClosePort } from '../actions/sendAndClose';
import type { ConversationItem } from '../model/conversationTypes';
import { quoteFromMessage, senderLabel } from '../model/messageQuote';
import type { ChatMessage } from '../model/messageTypes';
import { createTypingPreview } from '../replyGates/typingPreview';
import { canQuoteMessage, canRecallMessage, RECALL_DIALOG } from '../send/recall';
import { makeClientId } from '../send/localEcho';
import { createSendPipeline } from '../send/sendPipeline';
import { sendsSettled } from '../send/sendsSettled';
import type { WorkbenchSnapshot } from '../store/storeTypes';
import type { WorkbenchStore } from '../store/workbenchStore';
import { attachFileToComposer, type ComposerTarget } from './attachFileToComposer';
import { ComposerEmojis } from './composerEmojis';
import { sharedColumnHeight } from './composerHeight';
import type { ComposerEditorHandle } from './ComposerEditor';
import { composerMemoryFor } from './composerMemory';
import { insertQuickResource } from './insertQuickResource';
import { MessageComposer } from './MessageComposer';
import { useReplyGate } from './useReplyGate';
import styles from './WorkbenchComposer.module.css';
import { isolatedName } from '../../../core/text/bidi';

const TYPING_REPEAT_MS = 1500;
const QUICK_WARNING_KEY = 'workbench-quick-reply-warning';

export interface ComposerAgent {
  id?: string;
  name?: string;
  avatar?: string;
  status?: string;
}

/** What the message view asks of the composer side: retry, recall and quote. */
export interface ComposerControls {
  retryMessage(message: ChatMessage): void;
  canRecallMessage(message: ChatMessage): boolean;
  recallMessage(message: ChatMessage): void;
  /** Removes a send that failed or stayed unconfirmed from the thread and the device. */
  discardSend(message: ChatMessage): void;
  canQuoteMessage(message: ChatMessage): boolean;
  quoteMessage(message: ChatMessage): void;
  insertQuickResource(html: string): void;
  /** The pipeline's side of 发送并结束. */
  sendThenClose: SendThenClosePort;
  /** A closed conversation's draft and quote are thrown away. */
  discardDraft(conversationId: string): void;
}

export interface WorkbenchComposerProps {
  store: WorkbenchStore;
  conversation: ConversationItem | undefined;
  /** The time the conversation's presence is judged at (the store's `presenceNow`). */
  presenceNow: number;
  agent: ComposerAgent | null;
  scope: string;
  recentTab: boolean;
  /** The workbench is still settling the selection. */
  settling: boolean;
  focusRequest: number;
  controlsRef?: Ref<ComposerControls>;
  onSendClose?(): void;
  onOpenHistory?(): void;
  detailPanelControl?: ReactNode;
}

/** The selected conversation's row, from the tab or the cache. */
export function displayedConversation(snapshot: WorkbenchSnapshot): ConversationItem | undefined {
  const id = snapshot.selectedId;
  if (!id) return undefined;
  return snapshot.tabList.find((row) => row.id === id) ?? snapshot.cache.find((row) => row.id === id);
}

/** The composer of the displayed conversation with its send pipeline, gates and typing preview. */
export function WorkbenchComposer(props: WorkbenchComposerProps) {
  const { message, modal } = App.useApp();
  const [, bump] = useReducer((count: number) => count + 1, 0);
  const latest = useRef(props);
  latest.current = props;
  const editorRef = useRef<ComposerEditorHandle>(null);
  const areaRef = useRef<HTMLDivElement>(null);
  // Drafts and quotes outlive the page, and the device keeps a copy, until the scope changes.
  const memory = useMemo(() => composerMemoryFor(props.scope), [props.scope]);
  const memoryRef = useRef(memory);
  memoryRef.current = memory;
  const { drafts, quotes } = memory;
  // Restored drafts get their local files back from the device a moment after the page opens.
  useEffect(() => {
    let live = true;
    void memory.restored.then(() => {
      if (!live) return;
      bump();
      editorRef.current?.sync();
    });
    return () => {
      live = false;
    };
  }, [memory]);
  const conversation = props.conversation;
  const conversationId = conversation?.id ?? '';
  const gate = useReplyGate(
    conversation,
    props.presenceNow,
    props.agent ?? {},
    (id) => latest.current.store.getSnapshot().tabList.find((row) => row.id === id)?.channel,
  );
  const gateRef = useRef(gate);
  gateRef.current = gate;

  const typing = useMemo(
    () =>
      createTypingPreview(agentSocket, {
        previewTarget: () =>
          gateRef.current.allowed && gateRef.current.visitorOnline ? latest.current.conversation?.id : undefined,
      }),
    [],
  );

  // One set of targets and one pipeline for the page's life.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const targets = useMemo(() => props.store.sendTargets(), []);
  const pipeline = useMemo(() => {
    return createSendPipeline({
      ...targets,
      api: ApiClient,
      drafts: {
        claim: (snapshot) => memoryRef.current.drafts.claim(snapshot),
        consume: (snapshot) => memoryRef.current.drafts.consume(snapshot),
      },
      agent: () => ({ name: latest.current.agent?.name, avatarUrl: latest.current.agent?.avatar }),
      isScopeCurrent: () => Boolean(latest.current.scope),
      onDraftConsumed: (id) => {
        memoryRef.current.quotes.delete(id);
        memoryRef.current.save(id);
        if (id === latest.current.conversation?.id) {
          bump();
          editorRef.current?.sync();
        }
      },
      stopTyping: (id) => typing.stop(id),
      // The check shows its outcome on the banner.
      checkReplyState: (id) => void gateRef.current.checks.check(id),
      warn: (text) => void message.warning(text),
    });
    // One pipeline for the page's life.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  useEffect(() => () => pipeline.dispose(), [pipeline]);

  // A new signed-in scope forgets every confirmation promise (and, through its memory, every draft and quote).
  useEffect(() => {
    pipeline.scopeChanged();
  }, [props.scope, pipeline]);

  // A conversation closed for replies loses its draft and quote once; reopened, it may write anew.
  const closedForReplies =
    conversation?.status === 'closed' && conversation.messageCapabilities?.agentPostCloseReply !== true;
  const cleared = useMemo(() => new Set<string>(), []);
  useEffect(() => {
    if (!conversationId) return;
    if (!closedForReplies) {
      cleared.delete(conversationId);
      return;
    }
    if (cleared.has(conversationId)) return;
    cleared.add(conversationId);
    drafts.remove(conversationId);
    quotes.delete(conversationId);
    memory.save(conversationId);
    bump();
    editorRef.current?.sync();
  }, [conversationId, closedForReplies, cleared, drafts, quotes, memory]);

  // The typing preview follows the displayed conversation and stops for the one left.
  useEffect(() => {
    if (!conversationId) return undefined;
    return () => typing.stop(conversationId);
  }, [conversationId, typing]);
  useEffect(() => {
    if (conversationId && (!gate.allowed || !gate.visitorOnline)) typing.stop(conversationId);
  }, [conversationId, gate.allowed, gate.visitorOnline, typing]);
  const draftText = conversationId ? drafts.text(conversationId) : '';
  useEffect(() => {
    if (!conversationId || !draftText.trim() || !gate.allowed) return undefined;
    const timer = window.setInterval(() => typing.send(drafts.text(conversationId)), TYPING_REPEAT_MS);
    return () => window.clearInterval(timer);
  }, [conversationId, draftText, gate.allowed, drafts, typing]);

  const refuse = () => {
    const reason = gateRef.current.allowed ? '' : gateRef.current.reason;
    if (reason) void message.warning(reason);
    return Boolean(reason);
  };
  const target: ComposerTarget = {
    selectedId: () => latest.current.store.getSnapshot().selectedId || undefined,
    displayedId: () => latest.current.conversation?.id,
    replyRefusal: () => (gateRef.current.allowed ? undefined : gateRef.current.reason),
    policy: () => gateRef.current.policy,
    insertEntries: (entries, id) => editorRef.current?.insertEntries(entries, id) ?? false,
    warn: (text) => void message.warning(text),
    error: (text) => void message.error(text),
  };
  const quickTarget = {
    ...target,
    warn: (text: string) => void message.warning({ content: text, key: QUICK_WARNING_KEY, duration: 2.5 }),
    diagnostic: () => undefined,
  };

  const sendDraft = () => {
    // A restored draft sends its local files once the device has given them back (at once after that).
    void memory.restored.then(() => {
      const current = latest.current.conversation;
      if (!current?.id || memoryRef.current !== memory || refuse()) return;
      const snapshot = drafts.snapshot(current.id);
      if (snapshot.entries.length === 0) return;
      // Each send shows its own outcome on its echo; the composer waits for none of them.
      void Promise.all(pipeline.sendDraftSnapshot(snapshot, quotes.get(current.id)));
    });
  };

  useImperativeHandle(props.controlsRef, () => ({
    retryMessage(chosen) {
      const id = latest.current.conversation?.id;
      if (!id || refuse()) return;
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
    recallMessage(chosen) {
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
    },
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
    insertQuickResource: (html) => insertQuickResource(quickTarget, html),
    sendThenClose: {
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
    },
    discardDraft(id) {
      drafts.remove(id);
      quotes.delete(id);
      memory.save(id);
      if (id === latest.current.conversation?.id) {
        bump();
        editorRef.current?.sync();
      }
    },
  }));

  if (!conversation || !conversationId) return null;
  const visitorName = conversation.visitor || '访客';
  const quote = gate.allowed ? quotes.get(conversationId) : undefined;
  const sendCloseDisabled = conversation.status !== 'active' || props.recentTab;
  return (
    <div ref={areaRef} className={styles.composerArea} id="workbench-composer">
      {gate.banner ? (
        <div className={styles.replyStateBanner}>
          {gate.banner.checking ? (
            <>
              正在检测微信回复状态…
              <Button type="link" size="small" loading>
                检测中
              </Button>
            </>
          ) : (
            <>
              微信回复状态检测失败，当前已禁止外发。
              <Button
                type="link"
                size="small"
                // The check shows its outcome on this banner.
                onClick={() => void gate.checks.check(conversationId, undefined, { force: true })}
              >
                重新检测
              </Button>
            </>
          )}
        </div>
      ) : null}
      <MessageComposer
        visitorName={visitorName}
        conversationId={conversationId}
        nativeWecom={gate.policy === 'wecom_policy'}
        draftStore={drafts}
        draftRevision={drafts.get(conversationId).revision}
        editorRef={editorRef}
        quotedMessage={quote}
        focusRequest={props.focusRequest}
        disabled={!gate.allowed}
        disabledReason={props.settling ? `回复 ${isolatedName(visitorName)}...` : gate.reason}
        onChange={(id) => {
          memory.save(id);
          bump();
          if (id === latest.current.conversation?.id) typing.send(drafts.text(id));
        }}
        onMarkup={(html) => insertQuickResource(quickTarget, html)}
        onSend={sendDraft}
        onSendClose={props.onSendClose}
        sendCloseDisabled={sendCloseDisabled}
        emojis={ComposerEmojis}
        onEmojiSelect={(emoji) => {
          const id = latest.current.store.getSnapshot().selectedId;
          editorRef.current?.insertEntries([{ kind: 'text', text: emoji }], id);
        }}
        onFileUpload={(kind, file, id) => attachFileToComposer(target, kind, file, id)}
        onCancelQuote={() => {
          quotes.delete(conversationId);
          memory.save(conversationId);
          bump();
        }}
        onOpenHistory={props.onOpenHistory}
        detailPanelControl={props.detailPanelControl}
        boundsHeight={() => sharedColumnHeight(areaRef.current)}
      />
    </div>
  );
}
