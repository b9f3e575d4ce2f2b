import type { Editor } from '@tiptap/core';
import { useEffect, useRef, type ChangeEvent } from 'react';
import { WELCOME_IMAGE_TYPES } from '../model/editorRules';
import { LinkEditorRow } from './LinkEditorRow';
import { useImageUpload } from './useImageUpload';
import { useLinkEditing } from './useLinkEditing';
import { useWelcomeEditor } from './useWelcomeEditor';
import { WelcomeEditorToolbar } from './WelcomeEditorToolbar';
import styles from './WelcomeMessageEditor.module.css';

export interface WelcomeMessageEditorProps {
  value: string;
  onChange(html: string): void;
  disabled?: boolean;
  onUploadingChange?(uploading: boolean): void;
}

/** The rich-text editor of one welcome message: what leaves it is always sanitised HTML. */
export function WelcomeMessageEditor({
  value,
  onChange,
  disabled = false,
  onUploadingChange,
}: WelcomeMessageEditorProps) {
  const fileInput = useRef<HTMLInputElement>(null);
  // Shared by the editor and the uploads: the editor, and whether the card is still shown.
  const editorRef = useRef<Editor | null>(null);
  const mounted = useRef(false);
  const { uploading, uploadAll } = useImageUpload({ editorRef, mounted, disabled, onUploadingChange });
  const { host, editor } = useWelcomeEditor({ editorRef, mounted, uploadAll, value, onChange, disabled });
  const link = useLinkEditing(editor);

  useEffect(() => {
    editor?.setEditable(!disabled && !uploading, false);
  }, [editor, disabled, uploading]);

  const onFilePicked = (event: ChangeEvent<HTMLInputElement>) => {
    const files = Array.from(event.target.files ?? []);
    // Cleared so that the same file can be picked again.
    event.target.value = '';
    // The uploads show their own failures.
    void uploadAll(files);
  };

  const toolsOff = disabled || uploading || !editor;
  const frameClass = [styles.welcomeEditorFrame, toolsOff ? styles.frameDisabled : ''].filter(Boolean).join(' ');
  return (
    <div className={frameClass}>
      <WelcomeEditorToolbar
        editor={editor}
        disabled={toolsOff}
        linkOpen={link.open}
        onToggleLink={link.toggle}
        onPickImage={() => fileInput.current?.click()}
      />
      {link.open ? (
        <LinkEditorRow
          draft={link.draft}
          inLink={Boolean(editor?.isActive('link'))}
          onDraftChange={link.setDraft}
          onApply={link.apply}
          onTest={link.test}
          onRemove={link.remove}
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
