import {
  DownOutlined,
  FileOutlined,
  PictureOutlined,
  SendOutlined,
  SmileOutlined,
  VideoCameraOutlined,
} from '@ant-design/icons';
import { Button, Dropdown, Popover, Tag, Tooltip } from 'antd';
import { memo, useEffect, useRef, useState, type ReactNode, type RefObject } from 'react';
import type { QuotedMessage } from '../model/messageTypes';
import { readWorkbenchItem, writeWorkbenchItem } from '../workbenchStorage';
import {
  COMPOSER_HEIGHT_KEY,
  MAX_COMPOSER_HEIGHT,
  clampComposerHeight,
  composerMinimum,
  startHeight,
} from './composerHeight';
import { ComposerEditor, type ComposerEditorHandle } from './ComposerEditor';
import type { ComposerDraftStore } from './draftStore';
import type { LocalAssetKind } from './draftTypes';
import { QuoteBar } from './QuoteBar';
import { VoiceRecorder } from './VoiceRecorder';
import styles from './MessageComposer.module.css';
import { isolatedName } from '../../../core/text/bidi';

export interface MessageComposerProps {
  visitorName: string;
  conversationId: string;
  nativeWecom: boolean;
  draftStore: ComposerDraftStore;
  draftRevision: number;
  editorRef: RefObject<ComposerEditorHandle>;
  quotedMessage?: QuotedMessage;
  focusRequest: number;
  disabled: boolean;
  disabledReason: string;
  onChange(conversationId: string): void;
  onMarkup(html: string): void;
  onSend(): void;
  onSendClose?(): void;
  sendCloseDisabled: boolean;
  emojis: readonly string[];
  onEmojiSelect(emoji: string): void;
  onFileUpload(kind: LocalAssetKind, file: File, conversationId: string): void;
  onCancelQuote(): void;
  onOpenHistory?(): void;
  detailPanelControl?: ReactNode;
  /** The height the composer shares with the message list; the composer's parent's when absent. */
  boundsHeight?(): number;
}

const PICKERS: { kind: Exclude<LocalAssetKind, 'voice'>; label: string; accept: string; icon: ReactNode }[] = [
  { kind: 'image', label: '图片', accept: 'image/*', icon: <PictureOutlined /> },
  { kind: 'file', label: '附件', accept: '', icon: <FileOutlined /> },
  { kind: 'video', label: 'MP4 视频', accept: '.mp4,video/mp4', icon: <VideoCameraOutlined /> },
];

// The toolbar's buttons leave the focus in the editor.
const keepFocus = (event: React.MouseEvent) => event.preventDefault();

function useComposerHeight(
  hasAttachment: boolean,
  hasQuote: boolean,
  rootRef: RefObject<HTMLDivElement>,
  boundsHeight?: () => number,
) {
  const [height, setHeight] = useState(() => startHeight(readWorkbenchItem(COMPOSER_HEIGHT_KEY)));
  const minimum = composerMinimum(hasAttachment, hasQuote);
  const parentHeight = () =>
    (boundsHeight ? boundsHeight() : rootRef.current?.parentElement?.clientHeight) || window.innerHeight;
  const clamp = (value: number) => clampComposerHeight(value, minimum, parentHeight());
  useEffect(() => {
    const resize = () => setHeight((value) => clamp(value));
    resize();
    window.addEventListener('resize', resize);
    return () => window.removeEventListener('resize', resize);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [minimum]);
  const store = (value: number) => writeWorkbenchItem(COMPOSER_HEIGHT_KEY, String(value));
  const handleProps = {
    role: 'separator',
    'aria-orientation': 'horizontal' as const,
    'aria-label': '调整输入区高度',
    'aria-valuemin': minimum,
    'aria-valuemax': MAX_COMPOSER_HEIGHT,
    'aria-valuenow': height,
    title: '上下拖动调整输入区高度',
    tabIndex: 0,
    onKeyDown: (event: React.KeyboardEvent) => {
      if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
      event.preventDefault();
      const next = clamp(height + (event.key === 'ArrowUp' ? 20 : -20));
      setHeight(next);
      store(next);
    },
    onPointerDown: (event: React.PointerEvent<HTMLDivElement>) => {
      const startY = event.clientY;
      const from = height;
      const handle = event.currentTarget;
      handle.setPointerCapture(event.pointerId);
      const body = document.body.style;
      const saved = { cursor: body.cursor, userSelect: body.userSelect };
      body.cursor = 'ns-resize';
      body.userSelect = 'none';
      let latest = from;
      const move = (moved: PointerEvent) => {
        latest = clamp(from + startY - moved.clientY);
        setHeight(latest);
      };
      const end = () => {
        handle.removeEventListener('pointermove', move);
        handle.removeEventListener('pointerup', end);
        handle.removeEventListener('pointercancel', end);
        handle.removeEventListener('lostpointercapture', end);
        body.cursor = saved.cursor;
        body.userSelect = saved.userSelect;
        store(latest);
      };
      handle.addEventListener('pointermove', move);
      handle.addEventListener('pointerup', end);
      handle.addEventListener('pointercancel', end);
      handle.addEventListener('lostpointercapture', end);
    },
  };
  return { height, handleProps };
}

/** The input area under the message view: toolbar, quote, the draft editor and the send button. */
export function MessageComposer(props: MessageComposerProps) {
  const rootRef = useRef<HTMLDivElement>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const pickedFor = useRef({ kind: 'file' as LocalAssetKind, conversationId: '' });
  const snapshot = props.draftStore.snapshot(props.conversationId);
  const hasEntries = snapshot.entries.length > 0;
  const hasAttachment = snapshot.entries.some((entry) => entry.kind === 'attachment');
  const { height, handleProps } = useComposerHeight(
    hasAttachment,
    Boolean(props.quotedMessage),
    rootRef,
    props.boundsHeight,
  );

  useEffect(() => {
    if (props.focusRequest && !props.disabled) props.editorRef.current?.focus();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [props.focusRequest]);

  const pick = (kind: LocalAssetKind, accept: string) => {
    const input = fileInput.current;
    if (!input) return;
    // The conversation shown at the press: a picker that returns later still names it.
    pickedFor.current = { kind, conversationId: props.conversationId };
    input.accept = accept;
    input.value = '';
    input.click();
  };
  // One set for the composer's life (they read the props when called), so the toolbar's widgets
  // are not drawn again at every switch of conversation.
  const latest = useRef({ props, pick });
  latest.current = { props, pick };
  const [toolbarActions] = useState<ToolbarActions>(() => ({
    onEmojiSelect: (emoji) => latest.current.props.onEmojiSelect(emoji),
    pick: (kind, accept) => latest.current.pick(kind, accept),
    onOpenHistory: () => latest.current.props.onOpenHistory?.(),
  }));
  const placeholder = props.disabled
    ? props.disabledReason || '当前会话不可回复'
    : `回复 ${isolatedName(props.visitorName)}...`;

  return (
    <div ref={rootRef} className={styles.composer} style={{ height }} data-testid="message-composer">
      <div className={styles.resizeHandle} {...handleProps} />
      <div className={styles.composerToolbar}>
        <ToolbarPickers emojis={props.emojis} disabled={props.disabled} actions={toolbarActions} />
        {props.nativeWecom ? (
          <VoiceRecorder
            key={props.conversationId}
            disabled={props.disabled}
            onRecorded={(file) => props.onFileUpload('voice', file, props.conversationId)}
          />
        ) : null}
        <ToolbarEnd detailPanelControl={props.detailPanelControl} actions={toolbarActions} />
        <input
          ref={fileInput}
          type="file"
          hidden
          onChange={(event) => {
            const files = Array.from(event.target.files ?? []);
            const { kind, conversationId } = pickedFor.current;
            for (const file of files) props.onFileUpload(kind, file, conversationId);
          }}
        />
      </div>
      {props.quotedMessage ? (
        <QuoteBar quote={props.quotedMessage} visitorName={props.visitorName} onCancel={props.onCancelQuote} />
      ) : null}
      <ComposerEditor
        ref={props.editorRef}
        store={props.draftStore}
        conversationId={props.conversationId}
        revision={props.draftRevision}
        disabled={props.disabled}
        placeholder={placeholder}
        onChange={props.onChange}
        onSend={props.onSend}
        onMarkup={props.onMarkup}
        onImageFile={(file, conversationId) => props.onFileUpload('image', file, conversationId)}
      />
      <div className={styles.composerFooter}>
        <SendButton
          disabled={props.disabled}
          empty={!hasEntries}
          sendCloseDisabled={props.sendCloseDisabled}
          onSend={props.onSend}
          onSendClose={props.onSendClose}
        />
      </div>
    </div>
  );
}

/** The toolbar's callbacks: one object for the composer's life. */
interface ToolbarActions {
  onEmojiSelect(emoji: string): void;
  pick(kind: LocalAssetKind, accept: string): void;
  onOpenHistory(): void;
}

/** The emoji and file pickers: drawn again only when they are enabled or disabled. */
const ToolbarPickers = memo(function ToolbarPickers(props: {
  emojis: readonly string[];
  disabled: boolean;
  actions: ToolbarActions;
}) {
  const { actions } = props;
  return (
    <>
      <EmojiPicker emojis={props.emojis} disabled={props.disabled} onSelect={actions.onEmojiSelect} />
      {PICKERS.map((picker) => (
        <Tooltip key={picker.kind} title={picker.label}>
          <Button
            type="text"
            size="small"
            aria-label={picker.label}
            icon={picker.icon}
            disabled={props.disabled}
            onMouseDown={keepFocus}
            onClick={() => actions.pick(picker.kind, picker.accept)}
          />
        </Tooltip>
      ))}
    </>
  );
});

/** The key hint, the history button and the detail panel's toggle. */
const ToolbarEnd = memo(function ToolbarEnd(props: { detailPanelControl?: ReactNode; actions: ToolbarActions }) {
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

function EmojiPicker(props: { emojis: readonly string[]; disabled: boolean; onSelect(emoji: string): void }) {
  const [open, setOpen] = useState(false);
  return (
    <Popover
      open={open && !props.disabled}
      onOpenChange={setOpen}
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
                props.onSelect(emoji);
                setOpen(false);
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
  );
}

interface SendButtonProps {
  disabled: boolean;
  /** The draft has nothing to send. */
  empty: boolean;
  sendCloseDisabled: boolean;
  onSend(): void;
  onSendClose?(): void;
}

/** 发送, with 发送并关闭 in its menu. */
function SendButton({ disabled, empty, sendCloseDisabled, onSend, onSendClose }: SendButtonProps) {
  return (
    <Dropdown
      placement="topRight"
      menu={{
        items: [
          { key: 'send', label: '发送', disabled },
          { key: 'send-close', label: '发送并关闭', disabled: disabled || sendCloseDisabled || !onSendClose },
        ],
        onClick: ({ key }) => (key === 'send' ? onSend() : onSendClose?.()),
      }}
    >
      <Button type="primary" icon={<SendOutlined />} disabled={disabled || empty} onClick={onSend}>
        发送 <DownOutlined />
      </Button>
    </Dropdown>
  );
}
