import { FileOutlined, PictureOutlined, SmileOutlined, VideoCameraOutlined } from '@ant-design/icons';
import { Button, Popover, Tag, Tooltip } from 'antd';
import { memo, useState, type ReactNode } from 'react';
import type { LocalAssetKind } from './draftTypes';
import styles from './MessageComposer.module.css';

/** The toolbar's callbacks: one object for the composer's life. */
export interface ToolbarActions {
  onEmojiSelect(emoji: string): void;
  pick(kind: LocalAssetKind, accept: string): void;
  onOpenHistory(): void;
}

const PICKERS: { kind: Exclude<LocalAssetKind, 'voice'>; label: string; accept: string; icon: ReactNode }[] = [
  { kind: 'image', label: '图片', accept: 'image/*', icon: <PictureOutlined /> },
  { kind: 'file', label: '附件', accept: '', icon: <FileOutlined /> },
  { kind: 'video', label: 'MP4 视频', accept: '.mp4,video/mp4', icon: <VideoCameraOutlined /> },
];

const keepFocus = (event: React.MouseEvent) => event.preventDefault();

/** The emoji picker and the file pickers: drawn again only when they are enabled or disabled. */
export const ToolbarPickers = memo(function ToolbarPickers(props: {
  disabled: boolean;
  emojis: readonly string[];
  actions: ToolbarActions;
}) {
  const [emojiOpen, setEmojiOpen] = useState(false);
  const { actions } = props;
  const pick = actions.pick;
  return (
    <>
      <Popover
        open={emojiOpen && !props.disabled}
        onOpenChange={setEmojiOpen}
        trigger="click"
        placement="topLeft"
        content={
          <div className={styles.emojiPicker}>
            {props.emojis.map((emoji) => (
              <button
                key={emoji}
                type="button"
                className={styles.emojiButton}
                onMouseDown={keepFocus}
                onClick={() => {
                  actions.onEmojiSelect(emoji);
                  setEmojiOpen(false);
                }}
              >
                {emoji}
              </button>
            ))}
          </div>
        }
      >
        <Tooltip title="表情">
          <Button
            type="text"
            size="small"
            aria-label="表情"
            icon={<SmileOutlined />}
            disabled={props.disabled}
            onMouseDown={keepFocus}
          />
        </Tooltip>
      </Popover>
      {PICKERS.map((picker) => (
        <Tooltip key={picker.kind} title={picker.label}>
          <Button
            type="text"
            size="small"
            aria-label={picker.label}
            icon={picker.icon}
            disabled={props.disabled}
            onMouseDown={keepFocus}
            onClick={() => pick(picker.kind, picker.accept)}
          />
        </Tooltip>
      ))}
    </>
  );
});

/** The key hint, the history button and the detail panel's toggle. */
export const ToolbarEnd = memo(function ToolbarEnd(props: { detailPanelControl?: ReactNode; actions: ToolbarActions }) {
  return (
    <>
      <span className={styles.spacer} />
      <Tag color="blue">Enter 发送 · Shift + Enter 换行</Tag>
      <Button type="text" size="small" onMouseDown={keepFocus} onClick={props.actions.onOpenHistory}>
        聊天记录
      </Button>
      {props.detailPanelControl}
    </>
  );
});
