import { closeHistory } from '@tiptap/pm/history';
import { Fragment, Slice } from '@tiptap/pm/model';
import { TextSelection, type EditorState } from '@tiptap/pm/state';
import { EditorView } from '@tiptap/pm/view';
import { forwardRef, useEffect, useImperativeHandle, useRef, type MutableRefObject } from 'react';
import { attachmentNodeView } from './attachmentNodeView';
import { composerKeyDecision } from './composerKeys';
import { COMPOSER_CLIPBOARD_TYPE, composerSchema } from './composerSchema';
import type { ComposerDraftStore } from './draftStore';
import type { DraftEntry } from './draftTypes';
import { pastedComposerSlice, routePaste, sliceHtml, slicePlainText } from './editorClipboard';
import styles from './MessageComposer.module.css';

export interface ComposerEditorHandle {
  insertEntries(entries: DraftEntry[], conversationId?: string): boolean;
  focus(): void;
  sync(): void;
}

export interface ComposerEditorProps {
  store: ComposerDraftStore;
  conversationId: string;
  revision: number;
  disabled: boolean;
  placeholder: string;
  onChange(conversationId: string): void;
  onSend(): void;
  onMarkup(html: string): void;
  onImageFile(file: File, conversationId: string): void;
}

const isEmptyDoc = (state: EditorState) => state.doc.childCount === 1 && state.doc.firstChild?.childCount === 0;

/** An image attachment directly before (Backspace) or after (Delete) an empty cursor. */
function imageBeside(state: EditorState) {
  const { selection } = state;
  if (!selection.empty) return { before: false, after: false };
  const isImage = (node: { type: { name: string }; attrs: Record<string, unknown> } | null | undefined) =>
    node?.type.name === 'attachment' && node.attrs.kind === 'image';
  return { before: isImage(selection.$from.nodeBefore), after: isImage(selection.$from.nodeAfter) };
}

/** Enter sends, Shift+Enter breaks the line, and an image beside the cursor goes whole. */
function handleKey(
  current: EditorView,
  event: KeyboardEvent,
  { disabled, onSend }: Pick<ComposerEditorProps, 'disabled' | 'onSend'>,
  composing: boolean,
): boolean {
  const decision = composerKeyDecision({
    key: event.key,
    shiftKey: event.shiftKey,
    ctrlKey: event.ctrlKey,
    altKey: event.altKey,
    metaKey: event.metaKey,
    repeat: event.repeat,
    isComposing: event.isComposing,
    keyCode: event.keyCode,
    disabled,
    composing: composing || current.composing,
    imageBeside: imageBeside(current.state),
  });
  if (decision === 'editor') return false;
  event.preventDefault();
  if (decision === 'send') onSend();
  if (decision === 'hard-break') {
    current.dispatch(current.state.tr.replaceSelectionWith(composerSchema.nodes.hardBreak!.create()).scrollIntoView());
  }
  if (decision === 'delete-attachment') {
    const { $from } = current.state.selection;
    const from = event.key === 'Backspace' ? $from.pos - ($from.nodeBefore?.nodeSize ?? 0) : $from.pos;
    const to = event.key === 'Backspace' ? $from.pos : $from.pos + ($from.nodeAfter?.nodeSize ?? 0);
    current.dispatch(closeHistory(current.state.tr).delete(from, to));
  }
  return true;
}

/** The input method's composition, and copy and cut with the composer's own clipboard type beside HTML and text. */
function domEvents(composing: MutableRefObject<boolean>, disabled: () => boolean) {
  return {
    compositionstart: () => {
      composing.current = true;
      return false;
    },
    compositionend: (current: EditorView, event: Event) => {
      composing.current = false;
      if (!(event as CompositionEvent).data) {
        queueMicrotask(() => {
          if (document.activeElement === current.dom && !window.getSelection()?.rangeCount) current.focus();
        });
      }
      return false;
    },
    blur: () => {
      composing.current = false;
      return false;
    },
    copy: (current: EditorView, event: Event) => copySelection(current, event as ClipboardEvent, false, disabled()),
    cut: (current: EditorView, event: Event) => copySelection(current, event as ClipboardEvent, true, disabled()),
  };
}

function copySelection(current: EditorView, event: ClipboardEvent, cut: boolean, disabled: boolean): boolean {
  const { selection } = current.state;
  if (selection.empty || disabled || !event.clipboardData) return false;
  const slice = selection.content();
  event.preventDefault();
  event.clipboardData.setData('text/html', sliceHtml(slice));
  event.clipboardData.setData('text/plain', slicePlainText(slice));
  try {
    event.clipboardData.setData(COMPOSER_CLIPBOARD_TYPE, JSON.stringify(slice.toJSON()));
  } catch {
    // Some clipboards take only the standard types.
  }
  if (cut) current.dispatch(current.state.tr.deleteSelection());
  return true;
}

/** The draft editor of one conversation; a new conversation builds a new view on its draft. */
export const ComposerEditor = forwardRef<ComposerEditorHandle, ComposerEditorProps>(
  function ComposerEditor(props, ref) {
    const hostRef = useRef<HTMLDivElement>(null);
    const viewRef = useRef<EditorView>();
    const latest = useRef(props);
    latest.current = props;
    const composing = useRef(false);

    const setAttributes = (view: EditorView) => {
      const { disabled, placeholder } = latest.current;
      const dom = view.dom as HTMLElement;
      dom.setAttribute('role', 'textbox');
      dom.setAttribute('aria-multiline', 'true');
      dom.setAttribute('aria-label', '消息输入框');
      dom.setAttribute('aria-disabled', String(disabled));
      dom.setAttribute('data-placeholder', placeholder);
      dom.setAttribute('data-empty', String(isEmptyDoc(view.state)));
    };

    useEffect(() => {
      const host = hostRef.current;
      if (!host) return undefined;
      const { store, conversationId } = props;
      const insertSlice = (view: EditorView, slice: Slice) => {
        view.dispatch(closeHistory(view.state.tr).replaceSelection(slice).scrollIntoView());
      };
      const paste = (current: EditorView, data: DataTransfer | null): boolean => {
        if (latest.current.disabled || !data) return true;
        const own = pastedComposerSlice(data, store);
        if (own) {
          insertSlice(current, own);
          return true;
        }
        return routePaste(data, {
          markup: (html) => latest.current.onMarkup(html),
          imageFile: (file) => latest.current.onImageFile(file, conversationId),
          text: (text) => insertSlice(current, new Slice(Fragment.from(store.nodes([{ kind: 'text', text }])), 0, 0)),
        });
      };
      const view = new EditorView(host, {
        state: store.get(conversationId).state,
        editable: () => !latest.current.disabled,
        nodeViews: { attachment: attachmentNodeView(store, () => latest.current.disabled) },
        dispatchTransaction(transaction) {
          const draft = store.apply(conversationId, transaction);
          view.updateState(draft.state);
          setAttributes(view);
          if (transaction.docChanged) latest.current.onChange(conversationId);
        },
        handleKeyDown: (current, event) => handleKey(current, event, latest.current, composing.current),
        handlePaste: (current, event) => paste(current, event.clipboardData),
        handleDrop(current, event, _slice, moved) {
          if (moved) return false;
          const drop = event as DragEvent;
          const at = current.posAtCoords({ left: drop.clientX, top: drop.clientY });
          if (at && !latest.current.disabled) {
            current.dispatch(current.state.tr.setSelection(TextSelection.create(current.state.doc, at.pos)));
          }
          return paste(current, drop.dataTransfer);
        },
        handleDOMEvents: domEvents(composing, () => latest.current.disabled),
      });
      viewRef.current = view;
      setAttributes(view);
      return () => {
        view.destroy();
        viewRef.current = undefined;
        composing.current = false;
      };
      // A view belongs to one (conversation, store) pair.
      // eslint-disable-next-line react-hooks/exhaustive-deps
    }, [props.conversationId, props.store]);

    useEffect(() => {
      const view = viewRef.current;
      if (!view) return;
      view.updateState(props.store.get(props.conversationId).state);
      view.setProps({ editable: () => !latest.current.disabled });
      setAttributes(view);
    }, [props.disabled, props.placeholder, props.revision, props.conversationId, props.store]);

    useImperativeHandle(
      ref,
      () => ({
        insertEntries(entries, conversationId = latest.current.conversationId) {
          const view = viewRef.current;
          const { disabled, store } = latest.current;
          if (!view || disabled || conversationId !== latest.current.conversationId) return false;
          const nodes = store.nodes(entries);
          if (nodes.length === 0) return false;
          view.dispatch(
            closeHistory(view.state.tr)
              .replaceSelection(new Slice(Fragment.from(nodes), 0, 0))
              .scrollIntoView(),
          );
          view.focus();
          return true;
        },
        focus() {
          if (!latest.current.disabled) viewRef.current?.focus();
        },
        sync() {
          const view = viewRef.current;
          if (!view) return;
          view.updateState(latest.current.store.get(latest.current.conversationId).state);
          setAttributes(view);
        },
      }),
      [],
    );

    return <div ref={hostRef} className={styles.editorHost} data-testid="composer-editor" />;
  },
);
