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
import { Button, Tooltip } from 'antd';
import { useRef, type MouseEvent, type ReactNode } from 'react';
import styles from './RichTextEditor.module.css';

const FORMAT_BUTTONS: { title: string; command: string; icon: ReactNode }[] = [
  { title: '加粗', command: 'bold', icon: <BoldOutlined /> },
  { title: '斜体', command: 'italic', icon: <ItalicOutlined /> },
  { title: '下划线', command: 'underline', icon: <UnderlineOutlined /> },
  { title: '无序列表', command: 'insertUnorderedList', icon: <UnorderedListOutlined /> },
  { title: '有序列表', command: 'insertOrderedList', icon: <OrderedListOutlined /> },
];

/** A press on the toolbar leaves the selection in the editing area. */
const keepSelection = (event: MouseEvent) => event.preventDefault();

export interface EditorToolbarProps {
  onFormat: (command: string) => void;
  onOpenLink: () => void;
  /** Without it the toolbar offers no picture. */
  onPickImage?: (file: File) => void;
  /** Called as the picture button is pressed, while the selection is still the agent's. */
  onBeforePick: () => void;
  uploading: boolean;
  imageAccept: string;
}

function ToolButton({
  title,
  icon,
  onClick,
  onMouseDown = keepSelection,
  uploading,
}: {
  title: string;
  icon: ReactNode;
  onClick: () => void;
  onMouseDown?: (event: MouseEvent) => void;
  uploading?: boolean;
}) {
  return (
    <Tooltip title={title}>
      <Button
        type="text"
        size="small"
        aria-label={title}
        icon={icon}
        loading={uploading}
        disabled={uploading}
        onMouseDown={onMouseDown}
        onClick={onClick}
      />
    </Tooltip>
  );
}

/** The editor's formatting, link, picture and clear-format buttons. */
export function EditorToolbar({
  onFormat,
  onOpenLink,
  onPickImage,
  onBeforePick,
  uploading,
  imageAccept,
}: EditorToolbarProps) {
  const fileInput = useRef<HTMLInputElement>(null);
  return (
    <div className={styles.toolbar}>
      {FORMAT_BUTTONS.map((button) => (
        <ToolButton
          key={button.command}
          title={button.title}
          icon={button.icon}
          onClick={() => onFormat(button.command)}
        />
      ))}
      <ToolButton title="插入链接" icon={<LinkOutlined />} onClick={onOpenLink} />
      {onPickImage ? (
        <ToolButton
          title="上传并插入图片"
          icon={<PictureOutlined />}
          uploading={uploading}
          onMouseDown={(event) => {
            keepSelection(event);
            onBeforePick();
          }}
          onClick={() => fileInput.current?.click()}
        />
      ) : null}
      <ToolButton title="清除格式" icon={<ClearOutlined />} onClick={() => onFormat('removeFormat')} />
      {/* Inline: the form items around an editor show file inputs as blocks, over the hidden attribute. */}
      <input
        ref={fileInput}
        type="file"
        style={{ display: 'none' }}
        accept={imageAccept}
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = '';
          if (file) onPickImage?.(file);
        }}
      />
    </div>
  );
}
