import {
  AlignCenterOutlined,
  AlignLeftOutlined,
  AlignRightOutlined,
  BoldOutlined,
  ClearOutlined,
  ItalicOutlined,
  LinkOutlined,
  OrderedListOutlined,
  PictureOutlined,
  StrikethroughOutlined,
  UnderlineOutlined,
  UnorderedListOutlined,
} from '@ant-design/icons';
import type { Editor } from '@tiptap/core';
import { Select, Tooltip } from 'antd';
import { useRef, type FocusEvent, type ReactNode } from 'react';
import { colorInputValue, DEFAULT_HIGHLIGHT_COLOR, DEFAULT_TEXT_COLOR, FONT_SIZES } from '../model/editorRules';
import styles from './WelcomeMessageEditor.module.css';

export interface WelcomeEditorToolbarProps {
  editor: Editor | null;
  disabled: boolean;
  linkOpen: boolean;
  onToggleLink(): void;
  onPickImage(): void;
}

interface ToolButtonProps {
  title: string;
  icon: ReactNode;
  active?: boolean;
  disabled: boolean;
  onPress(): void;
}

// Pressing a tool must not take the focus, nor the selection, from the text.
const keepEditorFocus = (event: React.MouseEvent) => event.preventDefault();

function ToolButton({ title, icon, active = false, disabled, onPress }: ToolButtonProps) {
  return (
    <Tooltip title={title}>
      <button
        type="button"
        className={active ? `${styles.tool} ${styles.toolActive}` : styles.tool}
        aria-label={title}
        aria-pressed={active}
        disabled={disabled}
        onMouseDown={keepEditorFocus}
        onClick={onPress}
      >
        {icon}
      </button>
    </Tooltip>
  );
}

type ColorRange = { from: number; to: number };

/** Marks, size, colours, alignment, lists, link, image and clearing, over one welcome editor. */
export function WelcomeEditorToolbar({
  editor,
  disabled,
  linkOpen,
  onToggleLink,
  onPickImage,
}: WelcomeEditorToolbarProps) {
  const captured = useRef<ColorRange>();
  const off = disabled || !editor;
  const run = (action: (chain: ReturnType<Editor['chain']>) => ReturnType<Editor['chain']>) => {
    if (editor) action(editor.chain().focus()).run();
  };
  const is = (name: string | Record<string, unknown>, attributes?: Record<string, unknown>) =>
    Boolean(editor && (typeof name === 'string' ? editor.isActive(name, attributes) : editor.isActive(name)));

  // With nothing selected a colour goes to the whole message.
  const capture = () => {
    if (!editor) return;
    const { from, to, empty } = editor.state.selection;
    captured.current = empty && !editor.isEmpty ? { from: 0, to: editor.state.doc.content.size } : { from, to };
  };
  const onColorFocus = (event: FocusEvent<HTMLInputElement>) => {
    if (!captured.current || (event.relatedTarget && event.relatedTarget !== event.currentTarget)) capture();
  };
  const applyColor = (kind: 'text' | 'highlight', color: string) => {
    if (!editor) return;
    if (!captured.current) capture();
    const chain = editor.chain().setTextSelection(captured.current ?? editor.state.selection);
    (kind === 'text' ? chain.setColor(color) : chain.setHighlight({ color })).run();
  };

  const textStyle = editor?.getAttributes('textStyle') ?? {};
  const fontSize = typeof textStyle.fontSize === 'string' ? textStyle.fontSize : '';
  const textColor = colorInputValue(textStyle.color as string | undefined, DEFAULT_TEXT_COLOR);
  const highlightColor = colorInputValue(
    editor?.getAttributes('highlight').color as string | undefined,
    DEFAULT_HIGHLIGHT_COLOR,
  );
  const hasSelection = Boolean(editor && !editor.state.selection.empty);

  return (
    <div className={styles.toolbar} role="toolbar" aria-label="欢迎语格式">
      <div className={styles.group}>
        <ToolButton
          title="加粗"
          icon={<BoldOutlined />}
          active={is('bold')}
          disabled={off}
          onPress={() => run((c) => c.toggleBold())}
        />
        <ToolButton
          title="斜体"
          icon={<ItalicOutlined />}
          active={is('italic')}
          disabled={off}
          onPress={() => run((c) => c.toggleItalic())}
        />
        <ToolButton
          title="下划线"
          icon={<UnderlineOutlined />}
          active={is('underline')}
          disabled={off}
          onPress={() => run((c) => c.toggleUnderline())}
        />
        <ToolButton
          title="删除线"
          icon={<StrikethroughOutlined />}
          active={is('strike')}
          disabled={off}
          onPress={() => run((c) => c.toggleStrike())}
        />
      </div>
      <div className={styles.group}>
        <Select
          size="small"
          className={styles.sizeSelect}
          aria-label="字号"
          value={fontSize}
          disabled={off}
          options={FONT_SIZES.map((size) => ({ value: size.value, label: size.label }))}
          onChange={(value: string) => run((c) => (value ? c.setFontSize(value) : c.unsetFontSize()))}
        />
      </div>
      <div className={styles.group}>
        <Tooltip title="文字颜色">
          <input
            type="color"
            className={styles.colorInput}
            aria-label="文字颜色"
            value={textColor}
            disabled={off}
            onMouseDown={capture}
            onFocus={onColorFocus}
            onChange={(event) => applyColor('text', event.target.value)}
          />
        </Tooltip>
        <Tooltip title="背景色">
          <input
            type="color"
            className={styles.colorInput}
            aria-label="背景色"
            value={highlightColor}
            disabled={off}
            onMouseDown={capture}
            onFocus={onColorFocus}
            onChange={(event) => applyColor('highlight', event.target.value)}
          />
        </Tooltip>
      </div>
      <div className={styles.group}>
        {(
          [
            ['左对齐', 'left', <AlignLeftOutlined key="left" />],
            ['居中', 'center', <AlignCenterOutlined key="center" />],
            ['右对齐', 'right', <AlignRightOutlined key="right" />],
          ] as const
        ).map(([title, align, icon]) => (
          <ToolButton
            key={align}
            title={title}
            icon={icon}
            active={is({ textAlign: align })}
            disabled={off}
            onPress={() => run((c) => c.setTextAlign(align))}
          />
        ))}
      </div>
      <div className={styles.group}>
        <ToolButton
          title="无序列表"
          icon={<UnorderedListOutlined />}
          active={is('bulletList')}
          disabled={off}
          onPress={() => run((c) => c.toggleBulletList())}
        />
        <ToolButton
          title="有序列表"
          icon={<OrderedListOutlined />}
          active={is('orderedList')}
          disabled={off}
          onPress={() => run((c) => c.toggleOrderedList())}
        />
      </div>
      <div className={styles.group}>
        <ToolButton
          title="插入或编辑链接"
          icon={<LinkOutlined />}
          active={linkOpen || is('link')}
          disabled={off}
          onPress={onToggleLink}
        />
        <ToolButton title="插入图片" icon={<PictureOutlined />} disabled={off} onPress={onPickImage} />
        <ToolButton
          title="清除选中格式"
          icon={<ClearOutlined />}
          disabled={off || !hasSelection}
          onPress={() => run((c) => c.unsetAllMarks().clearNodes())}
        />
      </div>
    </div>
  );
}
