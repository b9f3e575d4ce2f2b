import {
  BoldOutlined,
  ClearOutlined,
  ItalicOutlined,
  LinkOutlined,
  OrderedListOutlined,
  PictureOutlined,
  UnderlineOutlined,
  UnorderedListOutlined,
} from '@ant-design/icons';
import { App, Button, Tooltip } from 'antd';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { LinkDialog, type LinkDraft } from './LinkDialog';
import {
  imageHtml,
  isEmptyEditorHtml,
  linkAround,
  linkHtml,
  linkOf,
  rangeInside,
  restoreRange,
  runEditingCommand,
  sanitizeEditorHtml,
  EXAMPLE_URL,
  type UploadedImage,
} from './richTextEditing';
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

const FORMAT_BUTTONS: { title: string; command: string; icon: ReactNode }[] = [
  { title: '加粗', command: 'bold', icon: <BoldOutlined /> },
  { title: '斜体', command: 'italic', icon: <ItalicOutlined /> },
  { title: '下划线', command: 'underline', icon: <UnderlineOutlined /> },
  { title: '无序列表', command: 'insertUnorderedList', icon: <UnorderedListOutlined /> },
  { title: '有序列表', command: 'insertOrderedList', icon: <OrderedListOutlined /> },
];

const keepSelection = (event: React.MouseEvent) => event.preventDefault();
const failureText = (error: unknown, fallback: string) => (error instanceof Error && error.message) || fallback;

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
  const fileInput = useRef<HTMLInputElement>(null);
  const lastHtml = useRef('');
  const savedRange = useRef<Range>();
  const editedLink = useRef<HTMLAnchorElement>();
  const [empty, setEmpty] = useState(() => isEmptyEditorHtml(value));
  const [uploading, setUploading] = useState(false);
  const [dialog, setDialog] = useState<LinkDraft & { open: boolean }>({
    open: false,
    text: '',
    href: '',
    editing: false,
  });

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
      void message.error(failureText(error, '图片上传失败'));
    } finally {
      setUploading(false);
    }
  };

  const openLinkDialog = () => {
    const element = editable.current;
    if (!element) return;
    const link = linkAround(element, savedRange.current);
    editedLink.current = link;
    setDialog({
      open: true,
      text: link?.textContent ?? savedRange.current?.toString() ?? '',
      href: link?.getAttribute('href') ?? '',
      editing: Boolean(link),
    });
  };
  const closeDialog = () => {
    editedLink.current = undefined;
    setDialog((current) => ({ ...current, open: false }));
  };

  const submitLink = (draft: LinkDraft): boolean => {
    const element = editable.current;
    const link = linkOf(draft.text, draft.href);
    if (!element) return false;
    if (!link) {
      void message.error(`请输入有效的网址，例如 ${EXAMPLE_URL}`);
      return false;
    }
    const edited = editedLink.current;
    if (edited && element.contains(edited)) {
      edited.href = link.href;
      edited.target = '_blank';
      edited.rel = 'noreferrer';
      edited.textContent = link.text;
    } else {
      element.focus();
      const range = savedRange.current;
      if (range && element.contains(range.commonAncestorContainer)) {
        const anchor = document.createElement('a');
        anchor.href = link.href;
        anchor.target = '_blank';
        anchor.rel = 'noreferrer';
        anchor.textContent = link.text;
        range.deleteContents();
        range.insertNode(anchor);
        range.setStartAfter(anchor);
        range.collapse(true);
        restoreRange(range);
      } else runEditingCommand('insertHTML', linkHtml(link));
    }
    emit();
    closeDialog();
    return true;
  };

  const removeLink = () => {
    const element = editable.current;
    const edited = editedLink.current;
    if (element && edited && element.contains(edited)) edited.replaceWith(...Array.from(edited.childNodes));
    else {
      element?.focus();
      restoreRange(savedRange.current);
      runEditingCommand('unlink');
    }
    emit();
    closeDialog();
  };

  return (
    <div className={styles.frame}>
      <div className={styles.toolbar}>
        {FORMAT_BUTTONS.map((button) => (
          <Tooltip key={button.command} title={button.title}>
            <Button
              type="text"
              size="small"
              aria-label={button.title}
              icon={button.icon}
              onMouseDown={keepSelection}
              onClick={() => format(button.command)}
            />
          </Tooltip>
        ))}
        <Tooltip title="插入链接">
          <Button
            type="text"
            size="small"
            aria-label="插入链接"
            icon={<LinkOutlined />}
            onMouseDown={keepSelection}
            onClick={openLinkDialog}
          />
        </Tooltip>
        {onImageUpload ? (
          <Tooltip title="上传并插入图片">
            <Button
              type="text"
              size="small"
              aria-label="上传并插入图片"
              icon={<PictureOutlined />}
              loading={uploading}
              disabled={uploading}
              onMouseDown={(event) => {
                keepSelection(event);
                saveRange();
              }}
              onClick={() => fileInput.current?.click()}
            />
          </Tooltip>
        ) : null}
        <Tooltip title="清除格式">
          <Button
            type="text"
            size="small"
            aria-label="清除格式"
            icon={<ClearOutlined />}
            onMouseDown={keepSelection}
            onClick={() => format('removeFormat')}
          />
        </Tooltip>
        {/* Inline: the form items around an editor show file inputs as blocks, over the hidden attribute. */}
        <input
          ref={fileInput}
          type="file"
          style={{ display: 'none' }}
          accept={imageAccept}
          onChange={(event) => {
            const file = event.target.files?.[0];
            event.target.value = '';
            // The upload shows its own failure.
            if (file) void insertImage(file);
          }}
        />
      </div>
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
          event.preventDefault();
          const html = event.clipboardData.getData('text/html');
          const text = event.clipboardData.getData('text/plain');
          if (html) runEditingCommand('insertHTML', sanitizeEditorHtml(html));
          else if (text) runEditingCommand('insertText', text);
          emit();
        }}
      />
      <LinkDialog
        open={dialog.open}
        initial={dialog}
        onSubmit={submitLink}
        onRemove={removeLink}
        onCancel={closeDialog}
      />
    </div>
  );
}
