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
import { Select } from 'antd';
import { FONT_SIZES } from '../model/editorRules';
import { ColorTools } from './ColorTools';
import { isActiveIn, runOn, ToolButton, ToolGroup, type EditorTool } from './ToolButton';
import styles from './WelcomeMessageEditor.module.css';

export interface WelcomeEditorToolbarProps {
  editor: Editor | null;
  disabled: boolean;
  linkOpen: boolean;
  onToggleLink(): void;
  onPickImage(): void;
}

const MARK_TOOLS: readonly EditorTool[] = [
  { title: '加粗', icon: <BoldOutlined />, active: 'bold', command: (c) => c.toggleBold() },
  { title: '斜体', icon: <ItalicOutlined />, active: 'italic', command: (c) => c.toggleItalic() },
  { title: '下划线', icon: <UnderlineOutlined />, active: 'underline', command: (c) => c.toggleUnderline() },
  { title: '删除线', icon: <StrikethroughOutlined />, active: 'strike', command: (c) => c.toggleStrike() },
];

const ALIGN_TOOLS: readonly EditorTool[] = (
  [
    ['左对齐', 'left', <AlignLeftOutlined />],
    ['居中', 'center', <AlignCenterOutlined />],
    ['右对齐', 'right', <AlignRightOutlined />],
  ] as const
).map(([title, align, icon]) => ({
  title,
  icon,
  active: { textAlign: align },
  command: (c) => c.setTextAlign(align),
}));

const LIST_TOOLS: readonly EditorTool[] = [
  { title: '无序列表', icon: <UnorderedListOutlined />, active: 'bulletList', command: (c) => c.toggleBulletList() },
  { title: '有序列表', icon: <OrderedListOutlined />, active: 'orderedList', command: (c) => c.toggleOrderedList() },
];

const FONT_SIZE_OPTIONS = FONT_SIZES.map((size) => ({ value: size.value, label: size.label }));

/** Marks, size, colours, alignment, lists, link, image and clearing, over one welcome editor. */
export function WelcomeEditorToolbar({
  editor,
  disabled,
  linkOpen,
  onToggleLink,
  onPickImage,
}: WelcomeEditorToolbarProps) {
  const off = disabled || !editor;
  const textStyle = editor?.getAttributes('textStyle') ?? {};
  const fontSize = typeof textStyle.fontSize === 'string' ? textStyle.fontSize : '';
  const hasSelection = Boolean(editor && !editor.state.selection.empty);

  return (
    <div className={styles.welcomeEditorToolbar} role="toolbar" aria-label="欢迎语格式">
      <ToolGroup tools={MARK_TOOLS} editor={editor} off={off} />
      <div className={styles.group}>
        <Select
          size="small"
          className={styles.sizeSelect}
          aria-label="字号"
          value={fontSize}
          disabled={off}
          options={FONT_SIZE_OPTIONS}
          onChange={(value: string) => runOn(editor, (c) => (value ? c.setFontSize(value) : c.unsetFontSize()))}
        />
      </div>
      <ColorTools editor={editor} off={off} />
      <ToolGroup tools={ALIGN_TOOLS} editor={editor} off={off} />
      <ToolGroup tools={LIST_TOOLS} editor={editor} off={off} />
      <div className={styles.group}>
        <ToolButton
          title="插入或编辑链接"
          icon={<LinkOutlined />}
          active={linkOpen || isActiveIn(editor, 'link')}
          disabled={off}
          onPress={onToggleLink}
        />
        <ToolButton title="插入图片" icon={<PictureOutlined />} disabled={off} onPress={onPickImage} />
        <ToolButton
          title="清除选中格式"
          icon={<ClearOutlined />}
          disabled={off || !hasSelection}
          onPress={() => runOn(editor, (c) => c.unsetAllMarks().clearNodes())}
        />
      </div>
    </div>
  );
}
