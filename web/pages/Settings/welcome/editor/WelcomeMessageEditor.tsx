import { Editor } from '@tiptap/core';
import { App } from 'antd';
import { useEffect, useRef, useState, type ChangeEvent } from 'react';
import { ApiClient } from '../../../../core/api/client';
import { openExternal } from '../../../../core/text/openExternal';
import { failureMessage } from '../../../../core/widgets';
import { normalizeEditorLink, WELCOME_IMAGE_TYPES, welcomeImageProblem } from '../model/editorRules';
import { sanitizeWelcomeHtml } from '../model/welcomeMessages';
import { LinkEditorRow, type LinkDraft } from './LinkEditorRow';
import { LINK_REL, LINK_TARGET, welcomeEditorExtensions } from './welcomeEditorExtensions';
import { WelcomeEditorToolbar } from './WelcomeEditorToolbar';
import styles from './WelcomeMessageEditor.module.css';

export interface WelcomeMessageEditorProps {
  value: string;
  onChange(html: string): void;
  disabled?: boolean;
  onUploadingChange?(uploading: boolean): void;
}

/** A stalled upload must not keep the message read-only for good. */
const UPLOAD_TIMEOUT_MS = 60_000;

function withTimeout<T>(work: Promise<T>, ms: number, text: string): Promise<T> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(text)), ms);
    work.then(resolve, reject).finally(() => clearTimeout(timer));
  });
}

const imageFilesOf = (data: DataTransfer | null) =>
  Array.from(data?.files ?? []).filter((file) => file.type.startsWith('image/'));

interface LinkState {
  open: boolean;
  draft: LinkDraft;
  range?: { from: number; to: number };
  selectedText: string;
}

const CLOSED_LINK: LinkState = { open: false, draft: { text: '', href: '' }, selectedText: '' };

const documentHtml = (editor: Editor) => (editor.isEmpty ? '' : sanitizeWelcomeHtml(editor.getHTML()));

/** The rich-text editor of one welcome message: what leaves it is always sanitised HTML. */
export function WelcomeMessageEditor({
  value,
  onChange,
  disabled = false,
  onUploadingChange,
}: WelcomeMessageEditorProps) {
  const { message } = App.useApp();
  const host = useRef<HTMLDivElement>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const editorRef = useRef<Editor | null>(null);
  const [editor, setEditor] = useState<Editor | null>(null);
  const [, setRevision] = useState(0);
  const [uploading, setUploading] = useState(false);
  const uploadingRef = useRef(false);
  const mounted = useRef(false);
  const lastHtml = useRef('');
  const latest = useRef({ value, onChange, disabled, onUploadingChange });
  latest.current = { value, onChange, disabled, onUploadingChange };
  const [link, setLink] = useState<LinkState>(CLOSED_LINK);

  const setUploadingState = (next: boolean) => {
    uploadingRef.current = next;
    setUploading(next);
    latest.current.onUploadingChange?.(next);
  };

  const uploadOne = async (file: File) => {
    const current = editorRef.current;
    if (!current || current.isDestroyed || !mounted.current || latest.current.disabled || uploadingRef.current) return;
    const problem = welcomeImageProblem(file);
    if (problem) {
      void message.error(problem);
      return;
    }
    setUploadingState(true);
    const point = current.state.selection.from;
    try {
      const result = await withTimeout(
        ApiClient.uploadWelcomeMessageImage(file),
        UPLOAD_TIMEOUT_MS,
        '图片上传超时，请重试',
      );
      if (!mounted.current || current.isDestroyed) return;
      const url = result.data?.url;
      if (!url) throw new Error('图片上传后未返回可用地址');
      const at = Math.min(point, current.state.doc.content.size);
      current
        .chain()
        .insertContentAt(at, { type: 'image', attrs: { src: url, alt: file.name } })
        .focus()
        .run();
    } catch (error) {
      if (mounted.current) void message.error(failureMessage(error, '图片上传失败'));
    } finally {
      if (mounted.current) setUploadingState(false);
    }
  };

  // The files of one paste or drop go one after another; a further pick meanwhile is ignored.
  // Never rejects: each upload shows its own failure, so the paste, drop and picker drop it.
  const uploadAll = async (files: File[]) => {
    if (uploadingRef.current) return;
    for (const file of files) await uploadOne(file);
  };

  useEffect(() => {
    mounted.current = true;
    const created = new Editor({
      element: host.current ?? undefined,
      extensions: welcomeEditorExtensions(),
      content: sanitizeWelcomeHtml(latest.current.value),
      editable: !latest.current.disabled,
      editorProps: {
        attributes: {
          role: 'textbox',
          'aria-multiline': 'true',
          'aria-label': '欢迎语内容',
          class: styles.content ?? '',
        },
        transformPastedHTML: (html) => sanitizeWelcomeHtml(html),
        handlePaste: (_view, event) => {
          const files = imageFilesOf(event.clipboardData);
          if (!files.length) return false;
          event.preventDefault();
          // The uploads show their own failures.
          void uploadAll(files);
          return true;
        },
        handleDrop: (_view, event) => {
          const files = Array.from(event.dataTransfer?.files ?? []);
          if (!files.length) return false;
          event.preventDefault();
          // The uploads show their own failures.
          void uploadAll(files);
          return true;
        },
      },
      onUpdate: ({ editor: changed }) => {
        lastHtml.current = documentHtml(changed);
        latest.current.onChange(lastHtml.current);
      },
      onTransaction: () => setRevision((revision) => revision + 1),
    });
    lastHtml.current = documentHtml(created);
    editorRef.current = created;
    setEditor(created);
    return () => {
      mounted.current = false;
      editorRef.current = null;
      created.destroy();
      // The tab must never wait for an upload that can no longer end.
      latest.current.onUploadingChange?.(false);
    };
    // The editor lives as long as the card; later values arrive through the effect below.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    if (!editor) return;
    const clean = sanitizeWelcomeHtml(value);
    if (clean === lastHtml.current || clean === documentHtml(editor)) return;
    editor.commands.setContent(clean, { emitUpdate: false });
    lastHtml.current = clean;
  }, [editor, value]);

  useEffect(() => {
    editor?.setEditable(!disabled && !uploading, false);
  }, [editor, disabled, uploading]);

  const toggleLink = () => {
    if (!editor || link.open) {
      setLink(CLOSED_LINK);
      return;
    }
    if (editor.state.selection.empty && editor.isActive('link')) editor.chain().extendMarkRange('link').run();
    const { from, to, empty } = editor.state.selection;
    const selectedText = empty ? '' : editor.state.doc.textBetween(from, to, ' ');
    const href = editor.getAttributes('link').href as string | undefined;
    setLink({
      open: true,
      draft: { text: selectedText, href: href ?? '' },
      range: empty ? undefined : { from, to },
      selectedText,
    });
  };

  const applyLink = () => {
    if (!editor) return;
    const href = normalizeEditorLink(link.draft.href, false);
    if (!href) {
      void message.warning('请输入有效的 http(s) 链接');
      return;
    }
    const display = link.draft.text.trim() || href;
    const chain = editor.chain().focus();
    if (link.range && display === link.selectedText) chain.setTextSelection(link.range).setLink({ href }).run();
    else {
      const linked = {
        type: 'text',
        text: display,
        marks: [{ type: 'link', attrs: { href, rel: LINK_REL, target: LINK_TARGET } }],
      };
      (link.range ? chain.insertContentAt(link.range, linked) : chain.insertContent(linked)).unsetMark('link').run();
    }
    setLink(CLOSED_LINK);
  };

  const removeLink = () => {
    if (!editor) return;
    const chain = editor.chain().focus();
    if (link.range) chain.setTextSelection(link.range);
    chain.extendMarkRange('link').unsetLink().run();
    setLink(CLOSED_LINK);
  };

  const testLink = () => {
    const href = normalizeEditorLink(link.draft.href, false);
    if (!href) {
      void message.warning('请先输入有效链接');
      return;
    }
    openExternal(href).catch((error: unknown) => void message.error(failureMessage(error, '链接打开失败')));
  };

  const onFilePicked = (event: ChangeEvent<HTMLInputElement>) => {
    const files = Array.from(event.target.files ?? []);
    // Cleared so that the same file can be picked again.
    event.target.value = '';
    // The uploads show their own failures.
    void uploadAll(files);
  };

  const toolsOff = disabled || uploading || !editor;
  const frameClass = [styles.frame, toolsOff ? styles.frameDisabled : ''].filter(Boolean).join(' ');
  return (
    <div className={frameClass}>
      <WelcomeEditorToolbar
        editor={editor}
        disabled={toolsOff}
        linkOpen={link.open}
        onToggleLink={toggleLink}
        onPickImage={() => fileInput.current?.click()}
      />
      {link.open ? (
        <LinkEditorRow
          draft={link.draft}
          inLink={Boolean(editor?.isActive('link'))}
          onDraftChange={(draft) => setLink((current) => ({ ...current, draft }))}
          onApply={applyLink}
          onTest={testLink}
          onRemove={removeLink}
        />
      ) : null}
      <div ref={host} className={styles.surface} />
      <input
        ref={fileInput}
        type="file"
        hidden
        accept={WELCOME_IMAGE_TYPES.join(',')}
        aria-label="选择欢迎语图片"
        onChange={onFilePicked}
      />
    </div>
  );
}
