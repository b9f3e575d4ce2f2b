import { App, Button } from 'antd';
import { memo, useImperativeHandle, useReducer, useRef } from 'react';
import type { ConversationItem } from '../model/conversationTypes';
import type { WorkbenchSnapshot } from '../store/storeTypes';
import { attachFileToComposer, type ComposerTarget } from './attachFileToComposer';
import { ComposerEmojis } from './composerEmojis';
import { composerControls } from './composerControls';
import { sharedColumnHeight } from './composerHeight';
import type { WorkbenchComposerProps } from './composerTypes';
import type { ComposerEditorHandle } from './ComposerEditor';
import { insertQuickResource } from './insertQuickResource';
import { MessageComposer } from './MessageComposer';
import { useClearWhenClosed, useComposerMemory, useComposerPipeline, useTypingFollow } from './composerHooks';
import { useReplyGate } from './useReplyGate';
import { findConversation } from '../store/conversationLists';
import styles from './WorkbenchComposer.module.css';
import { isolatedName } from '../../../core/text/bidi';

const QUICK_WARNING_KEY = 'workbench-quick-reply-warning';

/** The selected conversation's row, from the tab or the cache. */
export function displayedConversation(snapshot: WorkbenchSnapshot): ConversationItem | undefined {
  return (
    findConversation(snapshot.tabList, snapshot.selectedId) ?? findConversation(snapshot.cache, snapshot.selectedId)
  );
}

/**
 * The composer of the displayed conversation with its send pipeline, gates and typing preview;
 * drawn again only when its props change (not at every realtime frame the workbench draws).
 */
export const WorkbenchComposer = memo(function WorkbenchComposer(props: WorkbenchComposerProps) {
  const feedback = App.useApp();
  const { message } = feedback;
  const [, bump] = useReducer((count: number) => count + 1, 0);
  const latest = useRef(props);
  latest.current = props;
  const editorRef = useRef<ComposerEditorHandle>(null);
  const areaRef = useRef<HTMLDivElement>(null);
  const { memory, memoryRef } = useComposerMemory(props.scope, { editorRef, bump });
  const { drafts, quotes } = memory;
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
  const refs = { latest, editorRef, gateRef, bump };
  const { typing, targets, pipeline } = useComposerPipeline(refs, memoryRef, props.scope, (text) => {
    void message.warning(text);
  });
  useClearWhenClosed(conversation, memory, refs);
  useTypingFollow(typing, conversationId, gate, drafts);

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

  useImperativeHandle(props.controlsRef, () =>
    composerControls({ ...refs, memory, pipeline, targets, feedback, quickTarget, refuse }),
  );

  if (!conversation || !conversationId) return null;
  const visitorName = conversation.visitor || '访客';
  const quote = gate.allowed ? quotes.get(conversationId) : undefined;
  const sendCloseDisabled = conversation.status !== 'active' || props.recentTab;
  // The check shows its outcome on the banner.
  const recheck = () => void gate.checks.check(conversationId, undefined, { force: true });
  return (
    <div ref={areaRef} className={styles.composerArea} id="workbench-composer">
      {gate.banner ? <ReplyStateBanner checking={gate.banner.checking} onRecheck={recheck} /> : null}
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
});

/** The reply-state check of a channel that needs one: running, or failed with its retry. */
function ReplyStateBanner({ checking, onRecheck }: { checking: boolean; onRecheck(): void }) {
  return (
    <div className={styles.replyStateBanner}>
      {checking ? (
        <>
          正在检测微信回复状态…
          <Button type="link" size="small" loading>
            检测中
          </Button>
        </>
      ) : (
        <>
          微信回复状态检测失败，当前已禁止外发。
          <Button type="link" size="small" onClick={onRecheck}>
            重新检测
          </Button>
        </>
      )}
    </div>
  );
}
