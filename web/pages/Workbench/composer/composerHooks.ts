import { useEffect, useMemo, useRef, type MutableRefObject, type RefObject } from 'react';
import { ApiClient } from '../../../core/api/client';
import { agentSocket } from '../../../core/realtime/agentSocket';
import { createTypingPreview } from '../replyGates/typingPreview';
import { createSendPipeline } from '../send/sendPipeline';
import type { ComposerEditorHandle } from './ComposerEditor';
import { composerMemoryFor, type ComposerMemory } from './composerMemory';
import type { WorkbenchComposerProps } from './composerTypes';
import type { useReplyGate } from './useReplyGate';

const TYPING_REPEAT_MS = 1500;

export type ReplyGate = ReturnType<typeof useReplyGate>;

/** What the composer's hooks share: its props, editor and gate as they are now, and its redraw. */
export interface ComposerRefs {
  latest: MutableRefObject<WorkbenchComposerProps>;
  editorRef: RefObject<ComposerEditorHandle>;
  gateRef: MutableRefObject<ReplyGate>;
  bump(): void;
}

/**
 * The scope's drafts and quotes; they outlive the page, and the device keeps a copy, until the
 * scope changes. Restored drafts get their local files back from the device a moment after the page opens.
 */
export function useComposerMemory(scope: string, { editorRef, bump }: Pick<ComposerRefs, 'editorRef' | 'bump'>) {
  const memory = useMemo(() => composerMemoryFor(scope), [scope]);
  const memoryRef = useRef(memory);
  memoryRef.current = memory;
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
  }, [memory, editorRef, bump]);
  return { memory, memoryRef };
}

/** The typing preview, the send targets and the send pipeline: one of each for the page's life. */
export function useComposerPipeline(
  { latest, editorRef, gateRef, bump }: ComposerRefs,
  memoryRef: MutableRefObject<ComposerMemory>,
  scope: string,
  warn: (text: string) => void,
) {
  const typing = useMemo(
    () =>
      createTypingPreview(agentSocket, {
        previewTarget: () =>
          gateRef.current.allowed && gateRef.current.visitorOnline ? latest.current.conversation?.id : undefined,
      }),
    // One preview for the page's life; it reads the gate and props when called.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [],
  );
  // One set of targets and one pipeline for the page's life.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const targets = useMemo(() => latest.current.store.sendTargets(), []);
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
      warn,
    });
    // One pipeline for the page's life.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  useEffect(() => () => pipeline.dispose(), [pipeline]);

  // A new signed-in scope forgets every confirmation promise (and, through its memory, every draft and quote).
  useEffect(() => {
    pipeline.scopeChanged();
  }, [scope, pipeline]);
  return { typing, targets, pipeline };
}

/** A conversation closed for replies loses its draft and quote once; reopened, it may write anew. */
export function useClearWhenClosed(
  conversation: WorkbenchComposerProps['conversation'],
  memory: ComposerMemory,
  { editorRef, bump }: Pick<ComposerRefs, 'editorRef' | 'bump'>,
) {
  const conversationId = conversation?.id ?? '';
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
    memory.drafts.remove(conversationId);
    memory.quotes.delete(conversationId);
    memory.save(conversationId);
    bump();
    editorRef.current?.sync();
  }, [conversationId, closedForReplies, cleared, memory, editorRef, bump]);
}

/** The typing preview follows the displayed conversation, repeats while a draft stands, and stops for the one left. */
export function useTypingFollow(
  typing: ReturnType<typeof createTypingPreview>,
  conversationId: string,
  gate: ReplyGate,
  drafts: ComposerMemory['drafts'],
) {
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
}
