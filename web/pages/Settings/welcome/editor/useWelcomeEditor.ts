import { Editor } from '@tiptap/core';
import { useEffect, useRef, useState, type MutableRefObject } from 'react';
import { sanitizeWelcomeHtml } from '../model/welcomeMessages';
import { welcomeEditorExtensions } from './welcomeEditorExtensions';
import styles from './WelcomeMessageEditor.module.css';

const imageFilesOf = (data: DataTransfer | null) =>
  Array.from(data?.files ?? []).filter((file) => file.type.startsWith('image/'));

const documentHtml = (editor: Editor) => (editor.isEmpty ? '' : sanitizeWelcomeHtml(editor.getHTML()));

export interface WelcomeEditorSetup {
  editorRef: MutableRefObject<Editor | null>;
  mounted: MutableRefObject<boolean>;
  value: string;
  onChange(html: string): void;
  disabled: boolean;
  /** Takes the files of a paste or a drop; never rejects. */
  uploadAll(files: File[]): Promise<void>;
}

/**
 * The editor over `host`, made once for the card's life. Later values from outside replace the
 * text unless they are what it already holds.
 */
export function useWelcomeEditor({ editorRef, mounted, uploadAll, value, onChange, disabled }: WelcomeEditorSetup) {
  const host = useRef<HTMLDivElement>(null);
  const latest = useRef({ value, onChange, disabled });
  latest.current = { value, onChange, disabled };
  const [editor, setEditor] = useState<Editor | null>(null);
  const [, setRevision] = useState(0);
  const lastHtml = useRef('');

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
          class: styles.welcomeEditorContent ?? '',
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

  return { host, editor };
}
