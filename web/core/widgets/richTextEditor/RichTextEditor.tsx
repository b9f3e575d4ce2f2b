import { App } from 'antd';
import { useEffect, useRef, useState, type ClipboardEvent } from 'react';
import { failureMessage } from '../failureMessage';
import { EditorToolbar } from './EditorToolbar';
import { LinkDialog } from './LinkDialog';
import {
  imageHtml,
  isEmptyEditorHtml,
  rangeInside,
  restoreRange,
  runEditingCommand,
  sanitizeEditorHtml,
  type UploadedImage,
} from './richTextEditing';
import { useLinkEditing } from './useLinkEditing';
import { resolveMediaPaths, restoreWrittenMedia } from '../richText/mediaAddresses';
import styles from './RichTextEditor.module.css';

export interface RichTextEditorProps {
  value?: string;
  onChange?: (html: string) => void;
  placeholder?: string;
  /** The editing area's accessible name, where no visible label names it. */
  ariaLabel?: string;
  minHeight?: number;
  onImageUpload?: (file: File) => Promise<string | UploadedImage>;
  imageAccept?: string;
}

/** Pasted HTML goes in sanitised, else the pasted text. */
function pasteSanitized(event: ClipboardEvent): void {
  event.preventDefault();
  const html = event.clipboardData.getData('text/html');
  const text = event.clipboardData.getData('text/plain');
  if (html) runEditingCommand('insertHTML', sanitizeEditorHtml(html));
  else if (text) runEditingCommand('insertText', text);
}

/** An editable area with a small toolbar that emits sanitised HTML after every change. */
export function RichTextEditor({
  value = '',
  onChange,
  placeholder = '输入工单内容',
  ariaLabel,
  minHeight = 150,
  onImageUpload,
  imageAccept = 'image/*',
}: RichTextEditorProps) {
  const { message } = App.useApp();
  const editable = useRef<HTMLDivElement>(null);
  const lastHtml = useRef('');
  const savedRange = useRef<Range>();
  const [empty, setEmpty] = useState(() => isEmptyEditorHtml(value));
  const [uploading, setUploading] = useState(false);

  // An outside value replaces the content only while the agent is not typing in it.
  useEffect(() => {
    const element = editable.current;
    if (!element) return;
    const clean = sanitizeEditorHtml(value);
    if (clean === lastHtml.current || document.activeElement === element) return;
    element.innerHTML = clean;
    resolveMediaPaths(element, true);
    lastHtml.current = clean;
    setEmpty(isEmptyEditorHtml(clean));
  }, [value]);

  const emit = () => {
    const element = editable.current;
    if (!element) return;
    // What is edited shows pictures by their resolved address (pasted ones too); what is handed
    // out keeps the written one.
    resolveMediaPaths(element, true);
    const written = element.cloneNode(true) as HTMLElement;
    restoreWrittenMedia(written);
    const clean = sanitizeEditorHtml(written.innerHTML);
    lastHtml.current = clean;
    setEmpty(isEmptyEditorHtml(clean));
    onChange?.(clean);
  };
  const links = useLinkEditing(editable, savedRange, emit);
  const saveRange = () => {
    const range = rangeInside(editable.current);
    if (range) savedRange.current = range;
  };
  const format = (command: string) => {
    editable.current?.focus();
    runEditingCommand(command);
    emit();
  };

  const insertImage = async (file: File) => {
    if (!onImageUpload) return;
    if (!file.type.startsWith('image/')) return void message.error('只能上传图片文件');
    setUploading(true);
    try {
      const html = imageHtml(await onImageUpload(file), file.name);
      if (!html) throw new Error('图片访问地址无效');
      editable.current?.focus();
      restoreRange(savedRange.current);
      runEditingCommand('insertHTML', html);
      emit();
    } catch (error) {
      void message.error(failureMessage(error, '图片上传失败'));
    } finally {
      setUploading(false);
    }
  };

  return (
    <div className={styles.frame}>
      <EditorToolbar
        onFormat={format}
        onOpenLink={links.open}
        // The upload shows its own failure.
        onPickImage={onImageUpload ? (file) => void insertImage(file) : undefined}
        onBeforePick={saveRange}
        uploading={uploading}
        imageAccept={imageAccept}
      />
      <div
        ref={editable}
        className={styles.editable}
        style={{ minHeight }}
        contentEditable
        suppressContentEditableWarning
        role="textbox"
        aria-multiline="true"
        aria-label={ariaLabel}
        data-empty={String(empty)}
        data-placeholder={placeholder}
        onInput={emit}
        onKeyUp={saveRange}
        onMouseUp={saveRange}
        onPaste={(event) => {
          pasteSanitized(event);
          emit();
        }}
      />
      <LinkDialog
        open={links.dialog.open}
        initial={links.dialog}
        onSubmit={links.submit}
        onRemove={links.remove}
        onCancel={links.close}
      />
    </div>
  );
}
